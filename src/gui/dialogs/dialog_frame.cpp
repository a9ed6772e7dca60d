/*
 * Starts cell editing and clears cells in the `Port` table of the window passed in, catching
 * errors here so that the click handlers calling it need no try of their own.
 */
#include "gui/dialogs/dialog_frame.h"

#include <QMainWindow>
#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/kit/designer.h"

void EditFirstSelected(QMainWindow* window) {
  try {
    auto* port = W<QTableWidget>(window, "Port");
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) return;
    port->editItem(selected.first());
  } catch (...) {
    WriteTrace();
  }
}

void ClearUnderGuard(QMainWindow* window, bool& changing) {
  changing = true;
  try {
    W<QTableWidget>(window, "Port")->clearContents();
  } catch (...) {
    WriteTrace();
  }
  changing = false;
}
