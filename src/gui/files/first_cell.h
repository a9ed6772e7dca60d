#pragma once
// How both address pickers hand a picked address to a table.

#include <QList>
#include <QString>
#include <QTableWidget>

#include "core/base/trace.h"

namespace files {

// Sets the text of the first selected cell; the table's item-changed handler judges and
// stores it. Throws Error when no cell is selected.
inline void WriteIntoFirstSelected(QTableWidget* table, const QString& text) {
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) throw Error(QStringLiteral("no selected cell in the target table"));
  selected.first()->setText(text);
}

}  // namespace files
