#pragma once
// How both address pickers hand a picked address to a table.

#include <QList>
#include <QString>
#include <QTableWidget>

#include "core/base/trace.h"

namespace files {

// The table that a picker target names: "main" the main window's port table, "macro", "rgb"
// and "kelv" the table of that dialog; nullptr for any other target. Throws Error when the
// named window is not made.
QTableWidget* TargetTable(const QString& target);

// Sets the text of the first selected cell; the table's item-changed handler judges and
// stores it. Throws Error when no cell is selected.
inline void WriteIntoFirstSelected(QTableWidget* table, const QString& text) {
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) throw Error(QStringLiteral("no selected cell in the target table"));
  selected.first()->setText(text);
}

}  // namespace files
