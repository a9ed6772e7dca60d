#pragma once
// Steps shared by the parameter dialogs.

#include <QMainWindow>
#include <QTableWidget>

#include "gui/kit/designer.h"

// Wires the dialog's `Port` table: a changed cell goes to the dialog's Port_Changed.
template <class D>
void WirePortChanges(D* dialog) {
  QObject::connect(::W<QTableWidget>(dialog, "Port"), &QTableWidget::itemChanged, dialog,
                   [dialog](QTableWidgetItem* item) { dialog->Port_Changed(item); });
}

// The same, and a clicked cell goes to Port_Clicked.
template <class D>
void WirePort(D* dialog) {
  WirePortChanges(dialog);
  QObject::connect(::W<QTableWidget>(dialog, "Port"), &QTableWidget::clicked, dialog,
                   [dialog](const QModelIndex& index) { dialog->Port_Clicked(index); });
}

// Opens the cell editor on the first selected cell of the window's `Port` table; a cell
// without the editable flag opens none, and no selection does nothing. Errors go to the trace.
void EditFirstSelected(QMainWindow* window);
// Empties the cells of the window's `Port` table with `changing` set, so that the table's
// own change signals stay unhandled; `changing` is false again afterwards, also after an error.
void ClearUnderGuard(QMainWindow* window, bool& changing);
