// Drawing of the port table, one step of the main window's redraw.

#include "gui/main/port_draw.h"

#include <QTableWidget>

#include "core/base/state.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/main/main_window.h"

QString BaseCode(const QString& code) {
  const int cut = code.indexOf(QLatin1Char('_'));
  if (cut < 0 || code.startsWith(QLatin1Char('_')) || code.startsWith(QLatin1Char('+'))) return code;
  return code.left(cut + 1);
}

QString PortCellText(const Ordered& record, const char* key) {
  const QString text = Field(record, key);
  return record.at(key).is_string() ? text.section(QLatin1Char('|'), 0, 0) : text;
}

namespace {

const char* const kFields[6] = {"SET", "STATE", "OPT", "MIN", "MAX", "STEP"};

}  // namespace

void Main::Port_Draw() {
  auto* port = W<QTableWidget>(this, "Port");
  const Ordered& device = PROJECT.CurrentDevice();
  const Ordered& inst = device.at("INST");
  const QString base = BaseCode(Field(device, "CODE"));

  // Six equal value columns; the name column takes what is left.
  const int width = port->width();
  const int a = static_cast<int>(width / 8.2);
  for (int column = 1; column <= 6; ++column) port->setColumnWidth(column, a);
  port->setColumnWidth(0, width - 6 * a - 3);

  port->setRowCount(static_cast<int>(inst.size()) + 1);

  // The family's last type in library order names the header row.
  std::optional<QString> family;
  for (auto it = DEVICES.begin(); it != DEVICES.end(); ++it)
    if (Field(it.value(), "CODE") == base) family = Q(it.key());
  if (!family) throw Error(QStringLiteral("no device type has the code '%1'").arg(base));
  port->setItem(0, 0, LabelCell(*family));

  const Ordered& captions = CODE.at(S(base));
  for (int column = 1; column <= 6; ++column) port->setItem(0, column, LabelCell(Field(captions, kFields[column - 1])));

  int row = 1;
  for (auto it = inst.begin(); it != inst.end(); ++it, ++row) {
    const QString name = Q(it.key());
    port->setItem(row, 0, LabelCell(name));
    for (int column = 1; column <= 6; ++column) {
      const char* key = kFields[column - 1];
      auto* cell = new QTableWidgetItem(PortCellText(it.value(), key));
      port->setItem(row, column, cell);
      // Looked up after the cell is put: a parameter without template keeps its first value shown.
      const Ordered* templ = LibraryTemplate(name, &base);
      if (!templ) throw Error(QStringLiteral("no template for parameter '%1'").arg(name));
      if (Field(*templ, key).isEmpty()) Lock(cell);
    }
  }
}
