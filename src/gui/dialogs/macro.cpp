#include "gui/dialogs/macro.h"

#include <QPushButton>
#include <QTableWidget>

Macro::Macro() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Port_Changed(item); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemClicked, this,
          [this](QTableWidgetItem* item) { Port_Clicked(item); });
}

void Macro::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Macro::Port_Clicked(QTableWidgetItem*) {}

// The right-click menu (address pickers) comes with the macro steps; the toolbar menu of the
// base class is not wanted here either.
void Macro::contextMenuEvent(QContextMenuEvent*) {}

void Macro::Init() {
  show();
  Show();
}

void Macro::Show() {}

void Macro::Close_clicked() { close(); }

void Macro::Save() {}
