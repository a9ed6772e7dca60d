// The right-click menus of the main window's lists and port table.

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/app/instances.h"
#include "gui/files/esf.h"
#include "gui/main/main_window.h"
#include "gui/main/port_menu.h"

namespace {

bool Inside(const QWidget* window, const QWidget* widget, int x, int y) {
  return InsideWidget(window, widget, QPoint(x, y));
}

// Clears Changing however a zone entry ends: a stuck guard would turn every handler away.
struct ChangingScope {
  explicit ChangingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~ChangingScope() { flag_ = false; }
  bool& flag_;
};

}  // namespace

// The widget's corner is mapped into the window: inside the designer's layouts a widget's own
// position is relative to the central widget, not to the window.
bool InsideWidget(const QWidget* window, const QWidget* widget, const QPoint& pos) {
  const QPoint corner = widget->mapTo(window, QPoint(0, 0));
  return pos.x() > corner.x() && pos.x() < corner.x() + widget->width() && pos.y() > corner.y() &&
         pos.y() < corner.y() + widget->height();
}

void PickFromEsf(const QString& target) {
  if (!esf) throw Error(QStringLiteral("the ETS picker does not exist"));
  esf->Return = target;
  if (ESF.isEmpty()) {
    if (!::window) throw Error(QStringLiteral("no main window"));
    ::window->Esf_Load_Clicked();
  }
  if (!ESF.isEmpty()) {
    esf->Fill();
    esf->show();
  }
}

void Main::contextMenuEvent(QContextMenuEvent* event) {
  try {
    auto* station = W<QListWidget>(this, "Station");
    auto* room = W<QListWidget>(this, "Room");
    auto* device = W<QListWidget>(this, "Device");
    auto* types = W<QListWidget>(this, "Device_Type");
    auto* port = W<QTableWidget>(this, "Port");

    if (!station->currentItem()) throw Error(QStringLiteral("no current zone"));
    if (Model.Station_Cur != station->currentItem()->text()) Station_Click();
    try {
      if (!room->currentItem()) throw Error(QStringLiteral("no current room"));
      if (Model.Room_Cur != room->currentItem()->text()) Room_Click();
    } catch (...) {
      // The room check is a courtesy; the menus work without it.
    }

    const int x = event->pos().x();
    const int y = event->pos().y();
    const QPoint global = mapToGlobal(event->pos());

    if (Inside(this, station, x, y)) {
      QMenu menu(this);
      QAction* clear_r = menu.addAction(QStringLiteral("Очистить"));
      QAction* all_r = menu.addAction(QStringLiteral("Скопировать все устройства"));
      QAction* action = menu.exec(global);
      if (action == clear_r && !Model.Station_Cur.isEmpty()) {
        ChangingScope guard(Changing);
        Model.ClearZone();
        Show();
        Device_List_Fill();
      } else if (action == all_r && !Model.Station_Cur.isEmpty()) {
        ChangingScope guard(Changing);
        Model.CopyAllRoomsIntoZone();
        Show();
        Device_List_Fill();
      }
    }

    if (Inside(this, room, x, y)) {
      QMenu menu(this);
      QAction* add = menu.addAction(QStringLiteral("Добавить"));
      QAction* del = room->count() > 0 ? menu.addAction(QStringLiteral("Удалить")) : nullptr;
      QAction* action = menu.exec(global);
      if (action && action == add) Room_Add();
      else if (action && action == del) Room_Del();
    }

    if (device->count() > 0 && Inside(this, device, x, y)) {
      QMenu menu(this);
      QAction* del = menu.addAction(QStringLiteral("Удалить"));
      if (menu.exec(global) == del) Device_Del();
    }

    if (Inside(this, types, x, y) && room->count() > 0) {
      QMenu menu(this);
      QAction* add = menu.addAction(QStringLiteral("Добавить"));
      if (menu.exec(global) == add) Device_Add();
    }

    if (Inside(this, port, x, y)) {
      const QList<QTableWidgetItem*> selected = port->selectedItems();
      if (selected.isEmpty()) throw Error(QStringLiteral("no port cell selected"));
      const int column = selected.first()->column();
      if (column == 1 || column == 2) {
        QMenu menu(this);
        QAction* clear = menu.addAction(QStringLiteral("Очистить"));
        QAction* addr = menu.addAction(QStringLiteral("Выбрать из esf"));
        QAction* esfn = menu.addAction(QStringLiteral("Загрузить esf"));
        QAction* action = menu.exec(global);
        if (action && action == clear) {
          // Read again after the menu: a redraw may have run while it was open.
          const QList<QTableWidgetItem*> now = port->selectedItems();
          if (now.isEmpty()) throw Error(QStringLiteral("no port cell selected"));
          now.first()->setText(QString());  // Port_Changed stores and redraws
        } else if (action && action == addr) {
          PickFromEsf(QStringLiteral("main"));
        } else if (action && action == esfn) {
          Esf_Load_Clicked();
        }
      }
    }
  } catch (...) {
    WriteTrace();
  }
}
