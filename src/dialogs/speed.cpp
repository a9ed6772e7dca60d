/*
 * Connects the form's button and table to handlers; Init shows the window, then has Show clear it
 * under the Changing flag.
 */
#include "dialogs/speed.h"

#include <QPushButton>
#include <QTableWidget>

#include "dialogs/dialog_frame.h"
#include "shell/trace.h"

Speed::Speed() {
  // Setup errors end in the trace, so creating the dialog does not throw them.
  try {
    setupUi(this);
    SetWindowIcon(this);
    ClearTitleButtons(this);
    connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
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
