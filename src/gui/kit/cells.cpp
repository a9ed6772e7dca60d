/*
 * Makes table cells that the user can neither select nor edit: with no item flags at all a cell is
 * also disabled, and the background colour tells captions from locked values.
 */
#include "gui/kit/cells.h"

#include <QTableWidgetItem>

#include "gui/kit/appearance.h"

QTableWidgetItem* LabelCell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::NoItemFlags);
  item->setBackground(MENU);
  return item;
}

void Lock(QTableWidgetItem* cell) {
  cell->setFlags(Qt::NoItemFlags);
  cell->setBackground(QColor(244, 244, 244));
}

QTableWidgetItem* LockedCell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  Lock(item);
  return item;
}
