#pragma once
// Steps shared by the parameter dialogs.

#include <QMainWindow>
#include <QPushButton>

#include "gui/app/designer.h"

// The frame every parameter dialog is built in: its designer layout, the window icon, a
// title bar without minimise, maximise and close buttons, and `Close` wired to Close_clicked.
template <class D>
void BuildFrame(D* dialog) {
  dialog->setupUi(dialog);
  SetWindowIcon(dialog);
  ClearTitleButtons(dialog);
  QObject::connect(::W<QPushButton>(dialog, "Close"), &QPushButton::clicked, dialog,
                   [dialog] { dialog->Close_clicked(); });
}

// Opens the cell editor on the first selected cell of the window's `Port` table; a cell
// without the editable flag opens none, and no selection does nothing. Errors go to the trace.
void EditFirstSelected(QMainWindow* window);
// Empties the cells of the window's `Port` table with `changing` set, so that the table's
// own change signals stay unhandled; `changing` is false again afterwards, also after an error.
void ClearUnderGuard(QMainWindow* window, bool& changing);
