#pragma once
// The working shared by the two colour-channel dialogs (RGB and colour temperature): loading
// the channel texts of the current device, the address table, its cell rule, its right-click
// menu and the store on Close. Each dialog names its cells and its parameter.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/formats/channel_option.h"
#include "core/model/project.h"

class QContextMenuEvent;
class QMainWindow;
class QTableWidgetItem;

// One value cell of the table and the dialog field it shows.
struct ChannelCell {
  int row;
  int column;
  QString key;  // the option-string key of the field
  QString* value;
};

class ChannelTable {
 public:
  ChannelTable(QMainWindow* window, bool& changing, const channel_option::Kind& kind, QString parameter, QString target,
               QStringList labels, std::vector<ChannelCell> cells);

  // Shows the window and loads the fields from the current device's parameter; the device is
  // remembered for Close. A failed load leaves the fields empty; the table is always redrawn.
  void Init();
  // Redraws the table from the fields under the dialog's guard.
  void Show();
  // Keeps an accepted text in its field; a refused one is replaced by the field's text.
  void Port_Changed(QTableWidgetItem* item);
  void ContextMenu(QContextMenuEvent* event);
  // Hides the window and stores the option string into the device loaded at Init.
  void Close();

  // The option string the fields make now.
  QString OptionText() const;

 private:
  QMainWindow* window_;
  bool& changing_;
  const channel_option::Kind& kind_;
  QString parameter_;
  QString target_;
  QStringList labels_;
  std::vector<ChannelCell> cells_;
  std::optional<DevicePath> device_;
};
