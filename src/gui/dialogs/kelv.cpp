#include "gui/dialogs/kelv.h"

#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

Kelv::Kelv() {
  try {
    BuildFrame(this);
    connect(::W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { Port_Changed(item); });
    connect(::W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
            [this](const QModelIndex& index) { Port_Clicked(index); });
  } catch (...) {
    WriteTrace();
  }
}

void Kelv::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Kelv::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Kelv::Init() {
  show();
  Show();
}

void Kelv::Show() { ClearUnderGuard(this, Changing); }

void Kelv::Close_clicked() { close(); }

void Kelv::contextMenuEvent(QContextMenuEvent*) {}
