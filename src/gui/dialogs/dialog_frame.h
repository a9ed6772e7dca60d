#pragma once
// Steps shared by the parameter dialogs.

#include <QMainWindow>

#include "gui/app/designer.h"

// Opens the cell editor on the first selected cell of the window's `Port` table; a cell
// without the editable flag opens none, and no selection does nothing. Errors go to the trace.
void EditFirstSelected(QMainWindow* window);
// Empties the cells of the window's `Port` table with `changing` set, so that the table's
// own change signals stay unhandled; `changing` is false again afterwards, also after an error.
void ClearUnderGuard(QMainWindow* window, bool& changing);
