#include "gui/dialogs/ipm.h"

#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

Ipm::Ipm() {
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

void Ipm::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Ipm::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Ipm::Init(const QString& typ_) {
  typ = typ_;
  show();
  Show();
}

void Ipm::Show() { ClearUnderGuard(this, Changing); }

void Ipm::Close_clicked() { close(); }
