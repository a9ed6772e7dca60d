/*
 * Connects the form's button and table to handlers and redraws the table under a shared flag. Init
 * shows the window before Show clears it, and Port_Changed tests the same Changing flag.
 */
#include "dialogs/rgb.h"

#include <QPushButton>
#include <QTableWidget>

#include "dialogs/dialog_frame.h"
#include "shell/trace.h"

Rgb::Rgb() {
  // A failed setup is traced and goes no further, so the constructor still completes.
  try {
    setupUi(this);
    SetWindowIcon(this);
    ClearTitleButtons(this);
    connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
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
