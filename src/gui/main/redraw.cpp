// The redraw of the main window's project view from the project tree.

#include "gui/main/redraw.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/kit/appearance.h"
#include "gui/main/main_window.h"

namespace {

// Items taken out of their views, waiting for the event loop to free them.
struct Graveyard {
  std::vector<std::unique_ptr<QListWidgetItem>> listItems;
  std::vector<std::unique_ptr<QTableWidgetItem>> tableItems;
  bool scheduled = false;
};

Graveyard& Dead() {
  static Graveyard g;
  return g;
}

void Schedule() {
  Graveyard& g = Dead();
  if (g.scheduled) return;
  g.scheduled = true;
  QTimer::singleShot(0, [] {
    Graveyard& d = Dead();
    d.scheduled = false;
    // Swap first: freeing an item never re-enters here, but keep it simple and safe.
    std::vector<std::unique_ptr<QListWidgetItem>> lists;
    std::vector<std::unique_ptr<QTableWidgetItem>> tables;
    lists.swap(d.listItems);
    tables.swap(d.tableItems);
  });
}

const Qt::ItemFlags kTreeFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
// Nothing applies an edited zone name, so a zone offers no editor whose text would vanish.
const Qt::ItemFlags kZoneFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

// Adds the names to a list, makes the one equal to `stored` current and gives every item
// the flags; falls back to the first item. Returns the name now current (unchanged
// `stored` when the list stays empty). An unset name matches no item.
std::optional<QString> FillLevel(QListWidget* list, const QStringList& names, const std::optional<QString>& stored,
                                 Qt::ItemFlags flags = kTreeFlags) {
  list->addItems(names);
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (stored && item->text() == *stored) list->setCurrentItem(item);
    item->setFlags(flags);
  }
  if (!list->currentItem() && list->count() > 0) {
    list->setCurrentRow(0);
    return list->item(0)->text();
  }
  return stored;
}

QStringList Keys(const Ordered& map) {
  QStringList keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys << Q(it.key());
  return keys;
}

}  // namespace

std::optional<QColor> TypeColour(const QString& code) {
  if (code.startsWith(QLatin1Char('+'))) return MAGENTA;
  if (code.startsWith(QLatin1Char('_'))) return RED;
  static const std::pair<const char*, QColor*> rules[] = {
      {"cnd", &GREEN},  {"tms", &GREEN},  {"hum", &GREEN}, {"curt", &BLUE},
      {"light", &BLUE}, {"button", &RED}, {"macro", &RED}, {"scen", &RED},
  };
  for (const auto& rule : rules)
    if (code.contains(QLatin1String(rule.first))) return *rule.second;
  return std::nullopt;
}

void ColourByType(QListWidgetItem* item, const QString& code) {
  if (const auto colour = TypeColour(code)) item->setForeground(*colour);
}

void EmptyList(QListWidget* list) {
  Graveyard& g = Dead();
  // Quiet, as clear() is: taking rows one by one would move the current item and run the
  // selection handlers in the middle of the emptying.
  const QSignalBlocker quiet(list);
  // From the end, so that the rows above do not shift on every take.
  for (int row = list->count() - 1; row >= 0; --row)
    if (QListWidgetItem* item = list->takeItem(row)) g.listItems.emplace_back(item);
  list->clear();
  Schedule();
}

void EmptyTable(QTableWidget* table) {
  Graveyard& g = Dead();
  const QSignalBlocker quiet(table);
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < table->columnCount(); ++column)
      if (QTableWidgetItem* item = table->takeItem(row, column)) g.tableItems.emplace_back(item);
  for (int column = 0; column < table->columnCount(); ++column)
    if (QTableWidgetItem* item = table->takeHorizontalHeaderItem(column)) g.tableItems.emplace_back(item);
  for (int row = 0; row < table->rowCount(); ++row)
    if (QTableWidgetItem* item = table->takeVerticalHeaderItem(row)) g.tableItems.emplace_back(item);
  table->clear();
  table->setRowCount(0);
  Schedule();
}

void Main::Show() {
  Changing = true;
  try {
    auto* station = W<QListWidget>(this, "Station");
    auto* room = W<QListWidget>(this, "Room");
    auto* device = W<QListWidget>(this, "Device");
    auto* port = W<QTableWidget>(this, "Port");
    auto* types = W<QListWidget>(this, "Device_Type");
    EmptyList(station);
    EmptyList(room);
    EmptyList(device);
    EmptyTable(port);

    [&] {
      if (PROJECT.Devices.empty()) return;
      PROJECT.Station_Cur = *FillLevel(station, Keys(PROJECT.Devices), PROJECT.Station_Cur, kZoneFlags);

      const Ordered& rooms = PROJECT.Devices.at(S(PROJECT.Station_Cur));
      if (rooms.empty()) return;
      PROJECT.Room_Cur = FillLevel(room, Keys(rooms), PROJECT.Room_Cur);

      const Ordered& devices = rooms.at(S(*PROJECT.Room_Cur));
      if (devices.empty()) return;
      for (auto it = devices.begin(); it != devices.end(); ++it) {
        const QString code = Q(it.value().at("CODE").get<std::string>());  // may throw: before the item
        auto* item = new QListWidgetItem(Q(it.key()));
        ColourByType(item, code);
        device->addItem(item);
      }
      QStringList none;  // the names are in the list already
      PROJECT.Device_Cur = FillLevel(device, none, PROJECT.Device_Cur);
      Port_Draw();
    }();

    if (types->count() == 0) {
      for (auto it = DEVICES.begin(); it != DEVICES.end(); ++it) {
        const QString code = Q(it.value().at("CODE").get<std::string>());
        auto* item = new QListWidgetItem(Q(it.key()));
        ColourByType(item, code);
        types->addItem(item);
      }
      if (types->count() > 0) types->setCurrentRow(0);
    }
  } catch (...) {
    WriteTrace();
  }
  Changing = false;
}
