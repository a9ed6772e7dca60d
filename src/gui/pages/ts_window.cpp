#include "gui/pages/ts_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

Ts::Ts() {
  setupUi(this);
  FrameDialog(this);
  connect(W<QPushButton>(this, "Upload"), &QPushButton::clicked, this, [this] { Upload_clicked(); });
  QTableWidget* port = W<QTableWidget>(this, "Port");
  connect(port, &QTableWidget::clicked, this, [this](const QModelIndex& item) { Port_Clicked(item); });
  connect(port, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { Port_Changed(item); });
  QTableWidget* name = W<QTableWidget>(this, "Name");
  connect(name, &QTableWidget::clicked, this, [this](const QModelIndex& item) { Name_Clicked(item); });
  connect(name, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { Name_Changed(item); });
  QListWidget* room = W<QListWidget>(this, "Room");
  connect(room, &QListWidget::clicked, this, [this] { Room_Click(); });
  connect(room, &QListWidget::currentItemChanged, this, [this] { Room_Click(); });
  Top = port->y();
  Bottom = port->y() + port->height();
}

// The page editing itself comes with the pages record.
void Ts::mousePressEvent(QMouseEvent*) {}

void Ts::Pic_Click() {}

void Ts::Room_Click() {}

void Ts::Name_Clicked(const QModelIndex&) {}

void Ts::Name_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Ts::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Ts::Port_Clicked(const QModelIndex&) {}

void Ts::Init() {
  show();
  Show();
}

void Ts::Show() {}

void Ts::Upload_clicked() {}
