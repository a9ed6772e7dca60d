// The right-click menus of the main window's lists and port table.

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/kit/instances.h"
#include "gui/main/address_menu.h"
#include "gui/main/main_window.h"

namespace {

// Clears Changing however a zone entry ends: a stuck guard would turn every handler away.
struct ChangingScope {
  // The destructor sets the flag to false rather than to its earlier value, so a scope nested in
  // another would end the outer one's protection too.
  explicit ChangingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~ChangingScope() { flag_ = false; }
  bool& flag_;
};

}  // namespace

// Brings the project's current zone and room in line with the lists, then tests the widget areas
// one after another against the click. Each popup blocks until it closes. An error outside the
// room check is written to the trace and ends the handler.
void Main::contextMenuEvent(QContextMenuEvent* event) {
  try {
    auto* station = W<QListWidget>(this, "Station");
    auto* room = W<QListWidget>(this, "Room");
    auto* device = W<QListWidget>(this, "Device");
    auto* types = W<QListWidget>(this, "Device_Type");
    auto* port = W<QTableWidget>(this, "Port");

    if (!station->currentItem()) throw Error(QStringLiteral("no current zone"));
    // The zone entries work on PROJECT's current zone, so the list's choice must be taken over
    // before a menu opens.
    if (PROJECT.Station_Cur != station->currentItem()->text()) Station_Click();
    try {
      if (!room->currentItem()) throw Error(QStringLiteral("no current room"));
      if (PROJECT.Room_Cur != room->currentItem()->text()) Room_Click();
    } catch (...) {
      // The room check is a courtesy; the menus work without it.
    }

    const int x = event->pos().x();
    const int y = event->pos().y();
    // Inside needs window coordinates and QMenu::exec screen coordinates, so both forms of the
    // position are kept.
    const QPoint global = mapToGlobal(event->pos());

    if (address_menu::Inside(this, station, x, y)) {
      QMenu menu(this);
      QAction* clear_r = menu.addAction(QStringLiteral("Очистить"));
      QAction* all_r = menu.addAction(QStringLiteral("Скопировать все устройства"));
      QAction* action = menu.exec(global);
      if (action == clear_r && !PROJECT.Station_Cur.isEmpty()) {
        // Held across the redraw as well, so that handlers testing Changing return early;
        // Device_List_Fill itself clears the flag when it ends.
        ChangingScope guard(Changing);
        PROJECT.ClearZone();
        Show();
        Device_List_Fill();
      } else if (action == all_r && !PROJECT.Station_Cur.isEmpty()) {
        ChangingScope guard(Changing);
        PROJECT.CopyAllRoomsIntoZone();
        Show();
        Device_List_Fill();
      }
    }

    if (address_menu::Inside(this, room, x, y)) {
      QMenu menu(this);
      QAction* add = menu.addAction(QStringLiteral("Добавить"));
      QAction* del = room->count() > 0 ? menu.addAction(QStringLiteral("Удалить")) : nullptr;
      QAction* action = menu.exec(global);
      // del is null while the room list is empty, and action is null after a dismissed menu;
      // testing action keeps that pair from calling Room_Del.
      if (action && action == add)
        Room_Add();
      else if (action && action == del)
        Room_Del();
    }

    if (device->count() > 0 && address_menu::Inside(this, device, x, y)) {
      QMenu menu(this);
      QAction* del = menu.addAction(QStringLiteral("Удалить"));
      if (menu.exec(global) == del) Device_Del();
    }

    if (address_menu::Inside(this, types, x, y) && room->count() > 0) {
      QMenu menu(this);
      QAction* add = menu.addAction(QStringLiteral("Добавить"));
      if (menu.exec(global) == add) Device_Add();
    }

    if (address_menu::Inside(this, port, x, y)) {
      const QList<QTableWidgetItem*> selected = port->selectedItems();
      if (selected.isEmpty()) throw Error(QStringLiteral("no port cell selected"));
      const int column = selected.first()->column();
      // Columns 1 and 2 show SET and STATE; a click on another column opens no menu.
      if (column == 1 || column == 2)
        address_menu::Run(this, *this, port, global, QStringLiteral("main"), /*offer_project=*/false);
    }
  } catch (...) {
    WriteTrace();
  }
}
