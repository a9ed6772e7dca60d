// Typed cells of the port table: checked per column, stored into the current device.

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/main/main_window.h"

namespace {

// A cell that was never given an item reads as empty text, not as a null pointer.
QString CellText(const QTableWidget* port, int row, int column) {
  const QTableWidgetItem* item = port->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

void Main::Port_Changed() {
  // Main::Show holds this flag while it refills the table, so its own cell writes do not come back
  // here as edits.
  if (Changing) return;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) throw Error(QStringLiteral("no port cell selected"));
    const int row = selected.first()->row();
    const int column = selected.first()->column();
    const QString text = selected.first()->text();
    const QString name = CellText(port, row, 0);
    Ordered& device = PROJECT.CurrentDevice();
    const bool button = Field(device, "CODE") == QLatin1String("button");
    const port_cells::Row cells{name, CellText(port, row, 3), CellText(port, row, 4), CellText(port, row, 5)};
    try {
      if (auto store = port_cells::Rule(column, text, cells, button))
        device.at("INST").at(S(name))[store->first] = S(store->second);
    } catch (...) {
      WriteTrace();
    }
    // Runs after a stored value, an empty result and a throw alike, so the table is drawn again
    // from the project whatever was typed.
    Show();
  } catch (...) {
    WriteTrace();
  }
}
