#include "gui/dialogs/mode.h"

#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

Mode::Mode() {
  try {
    BuildFrame(this);
    connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { Port_Changed(item); });
  } catch (...) {
    WriteTrace();
  }
}

void Mode::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Mode::Init() {
  show();
  Show();
}

void Mode::Show() { ClearUnderGuard(this, Changing); }

void Mode::Close_clicked() { close(); }
