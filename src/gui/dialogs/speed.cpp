#include "gui/dialogs/speed.h"

#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

Speed::Speed() {
  try {
    BuildFrame(this);
    connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { Port_Changed(item); });
  } catch (...) {
    WriteTrace();
  }
}

void Speed::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Speed::Init() {
  show();
  Show();
}

void Speed::Show() { ClearUnderGuard(this, Changing); }

void Speed::Close_clicked() { close(); }
