#include "gui/dialogs/rgb.h"

#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

Rgb::Rgb() {
  try {
    BuildFrame(this);
    connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { Port_Changed(item); });
    connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
            [this](const QModelIndex& index) { Port_Clicked(index); });
  } catch (...) {
    WriteTrace();
  }
}

void Rgb::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Rgb::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Rgb::Init() {
  show();
  Show();
}

void Rgb::Show() { ClearUnderGuard(this, Changing); }

void Rgb::Close_clicked() { close(); }

void Rgb::contextMenuEvent(QContextMenuEvent*) {}
