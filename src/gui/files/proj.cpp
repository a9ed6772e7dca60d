/*
 * Lists the addresses that the project's device parameters already use and writes a picked one
 * into a dialog's table. Init walks zones, rooms, devices and the parameters under INST and turns
 * each address into a line of text. Proj_doubleClicked later cuts the address out of that text
 * again, so the form "path SET (address)" is a contract between the two.
 */
#include "gui/files/proj.h"

#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/files/first_cell.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "gui/main/pickers.h"

namespace {

// The address text of `key` in a parameter record, as the port table shows it: empty when
// absent or empty.
QString AddressOf(const Ordered& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? QString() : ValueText(*it);
}

}  // namespace

Proj::Proj() {
  setupUi(this);
  SetWindowIcon(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QPushButton>(this, "Open"), &QPushButton::clicked, this, [this] { Proj_doubleClicked(); });
  connect(W<QListWidget>(this, "Proj"), &QListWidget::doubleClicked, this, [this] { Proj_doubleClicked(); });
}

void Proj::Init(const QString& ret) {
  Return = ret;
  if (!::window) throw Error(QStringLiteral("no main window"));
  // Collected in full before the widget is touched: a device without INST makes at() throw, and
  // then the old list stays and the window is not shown.
  QStringList entries;
  for (auto zone = PROJECT.Devices.begin(); zone != PROJECT.Devices.end(); ++zone) {
    for (auto room = zone->begin(); room != zone->end(); ++room) {
      for (auto device = room->begin(); device != room->end(); ++device) {
        const QString path = Q(zone.key()) + '.' + Q(room.key()) + '.' + Q(device.key());
        const Ordered& inst = device->at("INST");
        for (auto param = inst.begin(); param != inst.end(); ++param) {
          const QString where = path + '.' + Q(param.key());
          // One parameter can give two lines, for example "Floor.Hall.Lamp.on SET (1/2/3)" and the
          // same path with STATE; an empty address gives none.
          const QString set = AddressOf(*param, "SET");
          if (!set.isEmpty()) entries.append(where + QStringLiteral(" SET (") + set + ')');
          const QString state = AddressOf(*param, "STATE");
          if (!state.isEmpty()) entries.append(where + QStringLiteral(" STATE (") + state + ')');
        }
      }
    }
  }
  QListWidget* list = W<QListWidget>(this, "Proj");
  list->clear();
  list->addItems(entries);
  list->sortItems(Qt::AscendingOrder);
  show();
}

void Proj::Proj_doubleClicked() {
  try {
    // The main window's port table takes no address from here; the dialogs' tables do.
    QTableWidget* table = Return && *Return != QLatin1String("main") ? files::TargetTable(*Return) : nullptr;
    if (table) {
      const QListWidgetItem* entry = W<QListWidget>(this, "Proj")->currentItem();
      if (!entry) throw Error(QStringLiteral("no entry picked"));
      const QString text = entry->text();
      // In "Floor.Hall.Lamp.on SET (1/2/3)" the bracket is at 23, the rest is "1/2/3)", and
      // cutting at the next bracket, position 5, leaves "1/2/3".
      const int open = text.indexOf(QLatin1Char('('));
      if (open < 0) throw Error(QStringLiteral("entry '%1' holds no address").arg(text));
      QString value = text.mid(open + 1);
      const int end = value.indexOf(QRegularExpression(QStringLiteral("[()]")));
      if (end >= 0) value.truncate(end);
      if (!value.isEmpty()) files::WriteIntoFirstSelected(table, value);
    }
  } catch (...) {
    WriteTrace();
  }
  // The window closes after a failed pick too; the cause is only in the trace.
  close();
}

void Proj::Close_clicked() { close(); }

void pickers::FromProject(const QString& target) {
  if (!proj) throw Error(QStringLiteral("the project picker does not exist"));
  proj->Init(target);
}
