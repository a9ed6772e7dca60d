#pragma once
// The project in memory: the tree of zones, rooms and devices, the pages record, the picture
// store and the current zone, room and device, with the operations that change them. The
// windows draw from it and call it; nothing here knows a widget.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "core/base/state.h"

// A device named by zone, room and device.
struct DevicePath {
  QString zone;
  QString room;
  QString device;
};

class Project {
 public:
  Ordered Devices = Ordered::object();
  Ordered Ts = Ordered::object();
  QByteArray Pics;
  QString Station_Cur = QStringLiteral("Zone1");
  std::optional<QString> Room_Cur;
  std::optional<QString> Device_Cur;

  // Replaces tree, pages and pictures together (a download, an opened file).
  void ReplaceAll(Ordered devices, Ordered pages, QByteArray pics);

  // The current device record, and one parameter of it; throw Error when the tree lacks them.
  Ordered& CurrentDevice();
  Ordered& CurrentParameter(const QString& name);
  // The path of the current device; throws Error when the selection names no device.
  DevicePath CurrentPath();
  // The same, or none with a trace: the device a dialog opens for, when there is one.
  std::optional<DevicePath> OpenedPath();
  // The parameter record `name` of the device at `path` (a dialog remembers the device it was
  // opened for); throws Error when there is no path, or the device or the parameter is gone.
  Ordered& Parameter(const std::optional<DevicePath>& path, const QString& name);
  // The device at a path, or none; never adds anything to the tree.
  Ordered* FindDevice(const QString& zone, const QString& room, const QString& device);

  // Makes the device at a device path ("zone.room.device") current; false when the text
  // has fewer than three parts.
  bool SelectPath(const QString& path);
  // Every device path, in tree order.
  QStringList DevicePaths() const;
  // The first zone holding a room with devices, its first such room and that room's first
  // device become current; "Zone1" and the old room and device stay when there is none
  // (false).
  bool SelectFirstDevice();

  // Adds "Комната N" with the first free N up to 999 to the current zone and makes it current;
  // false when every name is taken. Throws when the current zone is missing.
  bool AddRoom();
  // Removes a room of the current zone, or a device of the current room.
  void DeleteRoom(const QString& name);
  void DeleteDevice(const QString& name);
  // Renames the current room or device to the cleaned text; refused (false) when the name is
  // taken, the unchanged one included, or nothing is current. The renamed entry goes last.
  bool RenameRoom(const QString& text);
  bool RenameDevice(const QString& text);
  // Empties the current zone.
  void ClearZone();
  // Replaces the rooms of the current zone by copies of every other zone's rooms; a name found
  // in several zones keeps its first place and takes the last zone's rooms.
  void CopyAllRoomsIntoZone();

  int DeviceCount() const;
};

// The program's project, drawn by the main window.
extern Project PROJECT;

// The library template of a parameter: MIX under "code,name" when `code` is given and the
// table has it, else PARA under the name; none when neither has it.
const Ordered* LibraryTemplate(const QString& name, const QString* code = nullptr);

// A value as cells and dialogs show it: a text as it is, a value of any other kind (a number,
// true, false, null, a list) as its JSON text.
QString ValueText(const Ordered& value);

// The field of a library table or a record as ValueText shows it. Throws when absent.
QString Field(const Ordered& record, const char* key);

namespace device_creation {

// The name a new device of a library type starts from: the type name up to its first blank,
// without "_" and "+".
QString BaseName(const QString& typeName);
// The base name, or the first free "base N" for N up to 999; throws when none is free.
QString UniqueName(const Ordered& room, const QString& base);
// Whether the controller's options text allows one more device in the project; throws when
// its limit is no whole number. An empty text sets no limit.
bool BelowLimit(const Project& project, const QString& options);
// The parameter list and code of a library type (copies: a make-up may extend them).
std::pair<QString, QStringList> TypeCodeAndParameters(const QString& typeName);
// Whether a type code is composed by the thermostat make-up before it is added.
bool NeedsMakeUp(const QString& code);
// The device record of a code and parameter list; throws before anything reaches a tree.
Ordered BuildDevice(const QString& code, const QStringList& parameters);
// Puts the record into the room under `name` (the first free "base N" when that was taken
// meanwhile) and makes it current; throws when the zone or room is gone. Returns the name.
QString Insert(Project& project, const QString& zone, const QString& room, const QString& base, QString name,
               Ordered record);

}  // namespace device_creation

namespace port_cells {

// The other cells of the edited row that its rules read.
struct Row {
  QString name;  // column 0, the parameter name
  QString type;  // column 3
  QString min;   // column 4
  QString max;   // column 5
};

// The field and the text to store for a typed port-table cell, or none when refused. Throws
// Error when a number rule cannot read a text it needs.
std::optional<std::pair<const char*, QString>> Rule(int column, const QString& text, const Row& row, bool button);

}  // namespace port_cells
