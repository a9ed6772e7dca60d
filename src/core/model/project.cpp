/*
 * Keeps the project tree with its current selection, and holds the rules by which devices are made
 * and port cells accepted. Most edits act on the zone, room or device that the selection names,
 * and lookups that must succeed throw an Error naming the missing level. A new device is built by
 * BuildDevice as a record outside the tree, and Insert then adds and selects it, so a failed build
 * leaves the project unchanged. The port cell rules only return the field and text to store;
 * writing them is left to the caller.
 */
#include "core/model/project.h"

#include <vector>

#include "core/base/record_split.h"
#include "core/base/trace.h"
#include "core/formats/json_text.h"
#include "core/formats/port_rules.h"
#include "core/formats/replace.h"

namespace {

// Looks up one level without ever adding to it, unlike operator[]. `what` names the level in the
// error text.
Ordered& Child(Ordered& map, const QString& key, const char* what) {
  if (!map.is_object()) throw Error(QStringLiteral("%1 '%2': parent is no map").arg(QLatin1String(what), key));
  auto it = map.find(S(key));
  if (it == map.end()) throw Error(QStringLiteral("no %1 '%2'").arg(QLatin1String(what), key));
  return *it;
}

// Moves the value under `old` to the end of `level` under `fresh`; refused (false) when
// `fresh` is taken already, the unchanged name included, or `old` names nothing.
bool Rename(Ordered& level, const std::optional<QString>& old, const QString& fresh) {
  if (!old || level.contains(S(fresh)) || !level.contains(S(*old))) return false;
  // The value is moved out before the erase, which would destroy it, and put back under the new
  // key afterwards.
  Ordered value = std::move(level.at(S(*old)));
  level.erase(S(*old));
  level[S(fresh)] = std::move(value);
  return true;
}

void EraseAll(Ordered& map) {
  // Names are copied first because erasing while iterating would invalidate the iterator.
  std::vector<std::string> names;
  for (auto it = map.begin(); it != map.end(); ++it) names.push_back(it.key());
  for (const std::string& name : names) map.erase(name);
}

}  // namespace

Project PROJECT;

// The selection is left alone, so it may name a room or device that the new tree lacks until the
// caller selects again.
void Project::ReplaceAll(Ordered devices, Ordered pages, QByteArray pics) {
  record_split::Release(Devices);
  record_split::Release(Ts);
  Devices = std::move(devices);
  Ts = std::move(pages);
  Pics = std::move(pics);
}

Ordered& Project::CurrentDevice() {
  // Room and device are optional and must be checked before they are dereferenced below. The
  // result refers into the tree itself, so writing through it changes the project.
  if (!Room_Cur) throw Error(QStringLiteral("no current room"));
  if (!Device_Cur) throw Error(QStringLiteral("no current device"));
  Ordered& zone = Child(Devices, Station_Cur, "zone");
  Ordered& room = Child(zone, *Room_Cur, "room");
  return Child(room, *Device_Cur, "device");
}

Ordered& Project::CurrentParameter(const QString& name) {
  return Child(Child(CurrentDevice(), QStringLiteral("INST"), "field"), name, "parameter");
}

DevicePath Project::CurrentPath() {
  CurrentDevice();  // throws when the selection names no device
  return {Station_Cur, *Room_Cur, *Device_Cur};
}

std::optional<DevicePath> Project::OpenedPath() {
  try {
    return CurrentPath();
  } catch (...) {
    WriteTrace();
    return std::nullopt;
  }
}

// Goes by the remembered path rather than the selection, so choosing another device while a dialog
// is open does not redirect its edits.
Ordered& Project::Parameter(const std::optional<DevicePath>& path, const QString& name) {
  if (!path) throw Error(QStringLiteral("the dialog was opened for no device"));
  Ordered& zone = Child(Devices, path->zone, "zone");
  Ordered& room = Child(zone, path->room, "room");
  Ordered& device = Child(room, path->device, "device");
  Ordered& parameter = Child(Child(device, QStringLiteral("INST"), "field"), name, "parameter");
  if (!parameter.is_object()) throw Error(QStringLiteral("parameter '%1' is no record").arg(name));
  return parameter;
}

Ordered* Project::FindDevice(const QString& zone, const QString& room, const QString& device) {
  auto z = Devices.find(S(zone));
  // The map checks keep the next find on an object; the device value itself is returned without
  // such a check.
  if (z == Devices.end() || !z->is_object()) return nullptr;
  auto r = z->find(S(room));
  if (r == z->end() || !r->is_object()) return nullptr;
  auto d = r->find(S(device));
  if (d == r->end()) return nullptr;
  return &*d;
}

bool Project::SelectPath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('.'));
  // Refused before anything is assigned, so the old selection survives. Whether the path exists in
  // the tree is not checked; CurrentDevice finds that out later.
  if (parts.size() < 3) return false;  // not a device path
  Station_Cur = parts.value(0);
  Room_Cur = parts.value(1);
  Device_Cur = parts.value(2);
  return true;
}

QStringList Project::DevicePaths() const {
  QStringList paths;
  for (auto zone = Devices.begin(); zone != Devices.end(); ++zone)
    for (auto room = zone.value().begin(); room != zone.value().end(); ++room)
      for (auto device = room.value().begin(); device != room.value().end(); ++device)
        paths << Q(zone.key()) + QLatin1Char('.') + Q(room.key()) + QLatin1Char('.') + Q(device.key());
  return paths;
}

bool Project::SelectFirstDevice() {
  Station_Cur = QStringLiteral("Zone1");
  for (auto zone = Devices.begin(); zone != Devices.end(); ++zone)
    for (auto room = zone.value().begin(); room != zone.value().end(); ++room) {
      // Skipping empty rooms also guarantees that begin() below refers to a device.
      if (room.value().empty()) continue;
      Station_Cur = Q(zone.key());
      Room_Cur = Q(room.key());
      Device_Cur = Q(room.value().begin().key());
      return true;
    }
  return false;
}

bool Project::AddRoom() {
  // at() throws for a missing zone, where operator[] would quietly add one.
  Ordered& zone = Devices.at(S(Station_Cur));
  for (int n = 1; n <= 999; ++n) {
    const QString name = QStringLiteral("Комната %1").arg(n);
    // The lowest free number wins: with 1 and 3 taken, the new room gets 2.
    if (zone.contains(S(name))) continue;
    zone[S(name)] = Ordered::object();
    Room_Cur = name;
    return true;
  }
  return false;
}

// The selection is not changed: if the deleted room was current, CurrentDevice throws until
// another one is selected. The same holds for DeleteDevice.
void Project::DeleteRoom(const QString& name) { Devices.at(S(Station_Cur)).erase(S(name)); }

void Project::DeleteDevice(const QString& name) {
  if (!Room_Cur) throw Error(QStringLiteral("no current room"));
  Devices.at(S(Station_Cur)).at(S(*Room_Cur)).erase(S(name));
}

bool Project::RenameRoom(const QString& text) {
  const QString name = ::Replace(text);
  if (!Rename(Devices.at(S(Station_Cur)), Room_Cur, name)) return false;
  // The selection follows only after the tree has changed, so a refused name leaves both as they
  // were.
  Room_Cur = name;
  return true;
}

bool Project::RenameDevice(const QString& text) {
  if (!Room_Cur) return false;
  const QString name = ::Replace(text);
  if (!Rename(Devices.at(S(Station_Cur)).at(S(*Room_Cur)), Device_Cur, name)) return false;
  Device_Cur = name;
  return true;
}

void Project::ClearZone() { EraseAll(Devices.at(S(Station_Cur))); }

void Project::CopyAllRoomsIntoZone() {
  // Copies are gathered apart first, so the current zone is emptied only once they are complete.
  // If Zone2 has Hall and Bath and Zone3 has Hall, Zone1 ends with Hall from Zone3, then Bath.
  Ordered rooms = Ordered::object();
  for (auto zone = Devices.begin(); zone != Devices.end(); ++zone) {
    if (zone.key() == S(Station_Cur)) continue;
    for (auto it = zone.value().begin(); it != zone.value().end(); ++it) rooms[it.key()] = it.value();  // deep copy
  }
  Ordered& current = Devices.at(S(Station_Cur));
  EraseAll(current);
  for (auto it = rooms.begin(); it != rooms.end(); ++it) current[it.key()] = std::move(it.value());
}

int Project::DeviceCount() const {
  int count = 0;
  for (const auto& zone : Devices)
    for (const auto& room : zone) count += static_cast<int>(room.size());
  return count;
}

// The pointer leads into the library table itself, so it must not be used after that entry is
// removed or moved.
const Ordered* LibraryTemplate(const QString& name, const QString* code) {
  if (code) {
    auto mix = MIX.find(S(*code + QLatin1Char(',') + name));
    if (mix != MIX.end()) return &*mix;
  }
  auto para = PARA.find(S(name));
  return para != PARA.end() ? &*para : nullptr;
}

QString ValueText(const Ordered& value) {
  if (value.is_string()) return Q(value.get_ref<const std::string&>());
  return Q(JsonText(value));
}

QString Field(const Ordered& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) throw Error(QStringLiteral("no field %1").arg(QLatin1String(key)));
  return ValueText(*it);
}

namespace device_creation {

QString BaseName(const QString& typeName) {
  // Trimmed first, since a leading blank would otherwise cut the name to nothing. "Lamp_A+ two"
  // becomes "LampA".
  QString name = typeName.trimmed();
  const int blank = name.indexOf(QLatin1Char(' '));
  if (blank >= 0) name = name.left(blank);
  name.remove(QLatin1Char('_'));
  name.remove(QLatin1Char('+'));
  return name;
}

QString UniqueName(const Ordered& room, const QString& base) {
  // The bare base is tried first, so "Lamp" is followed by "Lamp 1", then "Lamp 2".
  if (!room.contains(S(base))) return base;
  for (int n = 1; n <= 999; ++n) {
    const QString name = base + QLatin1Char(' ') + QString::number(n);
    if (!room.contains(S(name))) return name;
  }
  throw Error(QStringLiteral("no free name for '%1' in the room").arg(base));
}

bool BelowLimit(const Project& project, const QString& options) {
  if (options.isEmpty()) return true;
  // Only the text before the first comma counts. With a limit of 64, a project of 63 devices may
  // grow and one of 64 may not.
  const std::optional<qint64> limit = WholeNumber(options.section(QLatin1Char(','), 0, 0));
  if (!limit) throw Error(QStringLiteral("device limit '%1' is not a whole number").arg(options));
  return project.DeviceCount() < *limit;
}

std::pair<QString, QStringList> TypeCodeAndParameters(const QString& typeName) {
  const Ordered& type = DEVICES.at(S(typeName));
  QStringList list;
  for (const auto& n : type.at("INST")) list << ValueText(n);
  return {Field(type, "CODE"), list};
}

bool NeedsMakeUp(const QString& code) { return code == QLatin1String("tms_") || code == QLatin1String("cnd_"); }

namespace {
// Removes every lowercase "x" wherever it stands, so "x15" becomes "15".
QString WithoutX(const Ordered& templ, const char* key) { return Field(templ, key).remove(QLatin1Char('x')); }
}  // namespace

Ordered BuildDevice(const QString& code, const QStringList& parameters) {
  Ordered inst = Ordered::object();
  for (const QString& name : parameters) {
    if (name.isEmpty()) continue;
    const std::string mixKey = S(code + QLatin1Char(',') + name);
    // Remembered apart from the template, because LibraryTemplate does not tell which table it
    // answered from.
    const bool fromMix = MIX.contains(mixKey);
    const Ordered* templ = LibraryTemplate(name, &code);
    if (!templ) throw Error(QStringLiteral("no template for parameter '%1' of '%2'").arg(name, code));
    Ordered record = Ordered::object();
    for (const char* key : {"SET", "STATE", "MIN", "MAX", "STEP", "TYPE"}) record[key] = S(WithoutX(*templ, key));
    // Stored before the temperature step below, so that a temperature parameter is found there in
    // its own round.
    inst[S(name)] = record;
    // Any parameter from PARA sets these limits on whatever temperature record `inst` holds by
    // then, not only on one just added.
    if (!fromMix) {
      auto temperature = inst.find("temperature");
      if (temperature != inst.end()) {
        (*temperature)["MIN"] = "15";
        (*temperature)["MAX"] = "40";
      }
    }
    Ordered& stored = inst[S(name)];
    const QString opt = Field(*templ, "OPT");
    // Three cases: no option gives an empty OPT; a name listed in OPT_DEF is kept as OPT_TYPE
    // while OPT takes its definition; other text is stored as it is.
    if (opt.isEmpty()) {
      stored["OPT"] = "";
    } else if (OPT_DEF.contains(S(opt))) {
      stored["OPT_TYPE"] = S(opt);
      stored["OPT"] = S(Field(OPT_DEF, S(opt).c_str()));
    } else {
      stored["OPT"] = S(opt);
    }
  }
  Ordered record = Ordered::object();
  record["INST"] = std::move(inst);
  record["CODE"] = S(code);
  return record;
}

QString Insert(Project& project, const QString& zone, const QString& room, const QString& base, QString name,
               Ordered record) {
  auto z = project.Devices.find(S(zone));
  // The room is checked first because the operator[] below would create a missing one.
  if (z == project.Devices.end() || !z->contains(S(room))) throw Error(QStringLiteral("room '%1' is gone").arg(room));
  Ordered& target = (*z)[S(room)];
  // Checked against the room as it is now, so an existing device is never overwritten. The caller
  // must use the returned name, which may differ from the one passed.
  if (target.contains(S(name))) name = UniqueName(target, base);
  target[S(name)] = std::move(record);
  project.Station_Cur = zone;
  project.Room_Cur = room;
  project.Device_Cur = name;
  return name;
}

}  // namespace device_creation

namespace port_cells {

namespace {

qint64 Whole(const QString& text, const char* what) {
  const std::optional<qint64> v = WholeNumber(text);
  if (!v) throw Error(QStringLiteral("%1 '%2' is not a whole number").arg(QLatin1String(what), text));
  return *v;
}

// The value to store for a limit of a "button" device, or none when refused.
std::optional<QString> ButtonLimit(const QString& text, const QString& kind) {
  // A "bit" takes just the texts "0" and "1"; other kinds take 0 to 255, and a text that is no
  // whole number throws rather than being refused.
  if (kind == QLatin1String("bit")) {
    if (text == QLatin1String("0") || text == QLatin1String("1")) return text;
    return std::nullopt;
  }
  const qint64 v = Whole(text, "limit");
  if (v < 0 || v > 255) return std::nullopt;
  return QString::number(v);
}

const Ordered& Template(const QString& name) {
  // No code is passed, so these limits come from PARA even when the device's own record was built
  // from MIX.
  const Ordered* templ = LibraryTemplate(name);
  if (!templ) throw Error(QStringLiteral("no template for parameter '%1'").arg(name));
  return *templ;
}

}  // namespace

// Columns 1 and 2 hold group addresses, 4 and 5 the limits, 6 the step; the rest are refused. For
// a button the limits depend on the row's type instead of a template.
std::optional<std::pair<const char*, QString>> Rule(int column, const QString& text, const Row& row, bool button) {
  switch (column) {
    case 1:
    case 2: {
      const char* key = column == 1 ? "SET" : "STATE";
      // Empty text is accepted too, which lets a cell be cleared.
      if (text.isEmpty() || IsGroupAddress(text)) return std::make_pair(key, text);
      return std::nullopt;
    }
    case 4: {
      if (button) {
        auto v = ButtonLimit(text, row.type);
        if (v) return std::make_pair("MIN", *v);
        return std::nullopt;
      }
      const qint64 v = Whole(text, "MIN");
      const qint64 low = Whole(Field(Template(row.name), "MIN"), "template MIN");
      if (v < low) return std::nullopt;
      const qint64 rowMax = Whole(row.max, "row MAX");
      // MIN must stay strictly below the row's MAX: with a template MIN of 5 and a row MAX of 40,
      // 5 to 39 pass while 4 and 40 are refused.
      if (v >= rowMax) return std::nullopt;
      return std::make_pair("MIN", QString::number(v));
    }
    case 5: {
      if (button) {
        auto v = ButtonLimit(text, row.type);
        if (v) return std::make_pair("MAX", *v);
        return std::nullopt;
      }
      const qint64 v = Whole(text, "MAX");
      // An unreadable row MIN counts as 1, whereas an unreadable row MAX throws in the MIN rule.
      // Here equality passes: with a row MIN of 5 and a template MAX of 40, 5 and 40 are both
      // accepted.
      const qint64 rowMin = WholeNumber(row.min).value_or(1);
      const qint64 high = Whole(Field(Template(row.name), "MAX"), "template MAX");
      if (v > high || v < rowMin) return std::nullopt;
      return std::make_pair("MAX", QString::number(v));
    }
    case 6:
      // Only a button's step can be edited, and it may be any whole number.
      if (button) return std::make_pair("STEP", QString::number(Whole(text, "STEP")));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace port_cells
