// Drawing of the port table, one step of the main window's redraw.

#include "gui/main/port_draw.h"

#include <QTableWidget>

#include "gui/app/appearance.h"
#include "gui/main/main_window.h"
#include "core/base/state.h"

QString BaseCode(const QString& code) {
  const int cut = code.indexOf(QLatin1Char('_'));
  if (cut < 0 || code.startsWith(QLatin1Char('_')) || code.startsWith(QLatin1Char('+'))) return code;
  return code.left(cut + 1);
}

QString PortCellText(const QString& field) { return field.section(QLatin1Char('|'), 0, 0); }

namespace {

const char* const kFields[6] = {"SET", "STATE", "OPT", "MIN", "MAX", "STEP"};
const QColor kGrey(244, 244, 244);

// Header and name cells: the MENU background, not selectable, not editable.
QTableWidgetItem* Label(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemFlags());
  item->setBackground(MENU);
  return item;
}

}  // namespace

void Main::Port_Draw() {
  auto* port = W<QTableWidget>(this, "Port");
  const Ordered& device = Model.CurrentDevice();
  const Ordered& inst = device.at("INST");
  const QString base = BaseCode(Field(device, "CODE"));

  // Six equal value columns; the name column takes what is left.
  const int width = port->width();
  const int a = static_cast<int>(width / 8.2);
  for (int column = 1; column <= 6; ++column) port->setColumnWidth(column, a);
  port->setColumnWidth(0, width - 6 * a - 3);

  port->setRowCount(static_cast<int>(inst.size()) + 1);

  // The family's last type in library order names the header row.
  for (auto it = DEVICES.begin(); it != DEVICES.end(); ++it)
    if (Field(it.value(), "CODE") == base) port->setItem(0, 0, new QTableWidgetItem(Q(it.key())));
  QTableWidgetItem* corner = port->item(0, 0);
  if (!corner) throw Error(QStringLiteral("no device type has the code '%1'").arg(base));
  corner->setFlags(Qt::ItemFlags());
  corner->setBackground(MENU);

  const Ordered& captions = CODE.at(S(base));
  for (int column = 1; column <= 6; ++column)
    port->setItem(0, column, Label(Field(captions, kFields[column - 1])));

  int row = 1;
  for (auto it = inst.begin(); it != inst.end(); ++it, ++row) {
    const QString name = Q(it.key());
    port->setItem(row, 0, Label(name));
    for (int column = 1; column <= 6; ++column) {
      const char* key = kFields[column - 1];
      auto* cell = new QTableWidgetItem(PortCellText(Field(it.value(), key)));
      port->setItem(row, column, cell);
      // Looked up after the cell is put: a parameter without template keeps its first value shown.
      const Ordered* templ = LibraryTemplate(name, &base);
      if (!templ) throw Error(QStringLiteral("no template for parameter '%1'").arg(name));
      if (Field(*templ, key).isEmpty()) {
        cell->setFlags(Qt::ItemFlags());
        cell->setBackground(kGrey);
      }
    }
  }
}
