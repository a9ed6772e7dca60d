// Clicks on the port table: option dialogs, option and step rings, the cell editor.

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/main/main_window.h"
#include "gui/main/option_dialogs.h"

namespace {

// A ring maps a value to its successor: with a to b and b to a, repeated clicks alternate. A value
// the ring lacks makes Field throw.
QString Next(const Ordered& ring, const QString& value) { return Field(ring, S(value).c_str()); }

}  // namespace

// Acts on the first selected cell by its column: 3 opens a dialog or advances the option, 6
// advances the step, and 1, 2, 4 and 5 open the cell editor.
void Main::Port_Clicked() {
  if (Changing) return;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) return;
    QTableWidgetItem* cell = selected.first();
    const int row = cell->row();
    const int column = cell->column();
    Ordered& device = PROJECT.CurrentDevice();
    const QString code = Field(device, "CODE");
    const QTableWidgetItem* nameCell = port->item(row, 0);
    const QString name = nameCell ? nameCell->text() : QString();
    const Ordered* templ = LibraryTemplate(name, &code);
    // The step ring is keyed like the template: "code,name" where MIX has it, else the name.
    std::string key;
    // With neither a MIX entry nor a template the key stays empty, and a click on column 6 then
    // does nothing.
    if (MIX.contains(S(code + QLatin1Char(',') + name)))
      key = S(code + QLatin1Char(',') + name);
    else if (templ)
      key = S(name);

    switch (column) {
      case 3: {
        // False means the text names no dialog kind, so it is looked up as a value in the ring
        // that the template's OPT names.
        if (OpenOptionKind(cell->text())) return;
        if (!templ) throw Error(QStringLiteral("no template for parameter '%1'").arg(name));
        const QString ring = Field(*templ, "OPT");
        const QString next = Next(OPT_SW.at(S(ring)), cell->text());
        Ordered& param = device.at("INST").at(S(name));
        param["OPT"] = S(next);
        if (code == QLatin1String("button") && next == QLatin1String("bit")) {
          // A one-bit button switches between 1 and 0.
          const QString min = Field(param, "MIN");
          // A MIN of 0 or 1 is kept, while 50 becomes 1; likewise a MAX of 100 becomes 0.
          if (min != QLatin1String("0") && min != QLatin1String("1")) param["MIN"] = "1";
          const QString max = Field(param, "MAX");
          if (max != QLatin1String("0") && max != QLatin1String("1")) param["MAX"] = "0";
        }
        Show();
        return;
      }
      case 1:
      case 2:
      case 4:
      case 5:
        // Nothing is stored here: a finished edit reaches Port_Changed through the table's
        // itemChanged signal.
        port->editItem(cell);
        return;
      case 6: {
        if (key.empty() || !OPT_SW.contains(key)) return;
        const QString next = Next(OPT_SW.at(key), cell->text());
        device.at("INST").at(S(name))["STEP"] = S(next);
        Show();
        return;
      }
      default:
        return;
    }
  } catch (...) {
    WriteTrace();
  }
}
