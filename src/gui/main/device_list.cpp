// The flat list of device paths and the rebuild after a download.

#include <QApplication>
#include <QListWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/main/main_window.h"
#include "gui/main/redraw.h"

// Walks zones, rooms and devices in tree order and returns the paths it listed, such as
// Zone1.Hall.Lamp. On failure it returns nullopt, and rows added before the error stay in the
// widget.
std::optional<QStringList> Main::Device_List_Fill() {
  Changing = true;
  try {
    auto* list = W<QListWidget>(this, "Device_List");
    EmptyList(list);
    QStringList paths;
    for (auto zone = PROJECT.Devices.begin(); zone != PROJECT.Devices.end(); ++zone)
      for (auto room = zone.value().begin(); room != zone.value().end(); ++room)
        for (auto device = room.value().begin(); device != room.value().end(); ++device) {
          const QString path = Q(zone.key()) + QLatin1Char('.') + Q(room.key()) + QLatin1Char('.') + Q(device.key());
          auto* item = new QListWidgetItem(path);
          paths << path;
          try {
            ColourByType(item, Q(device.value().at("CODE").get<std::string>()));
          } catch (...) {
            // The list owns an item only after addItem, so one whose colouring failed has to be
            // freed here.
            delete item;
            throw;
          }
          list->addItem(item);
        }
    Changing = false;
    return paths;
  } catch (...) {
    WriteTrace();
    Changing = false;
    return std::nullopt;
  }
}

void Main::Refresh() {
  if (Changing) return;
  try {
    EmptyList(W<QListWidget>(this, "Device_List"));
    EmptyList(W<QListWidget>(this, "Room"));
    EmptyList(W<QListWidget>(this, "Device"));
    // Lets the emptied lists be painted before the rebuild starts.
    QApplication::processEvents();
    // When this returns false, neither the redraw nor the path list is run.
    if (PROJECT.SelectFirstDevice()) {
      Show();
      Device_List_Fill();
    }
  } catch (...) {
    WriteTrace();
  }
}
