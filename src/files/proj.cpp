/*
 * Connects the project list and its buttons, with the Open button and a double click sharing one
 * handler. Init keeps the caller's text before the window appears.
 */
#include "files/proj.h"

#include <QListWidget>
#include <QPushButton>

Proj::Proj() {
  setupUi(this);
  SetWindowIcon(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QPushButton>(this, "Open"), &QPushButton::clicked, this, [this] { Proj_doubleClicked(); });
  connect(W<QListWidget>(this, "Proj"), &QListWidget::doubleClicked, this, [this] { Proj_doubleClicked(); });
}

// Filling the list from the project comes with the project picker.
void Proj::Init(const QString& ret) {
  // Kept in the dialog because Init returns at once, without waiting for a choice.
  Return = ret;
  show();
}

void Proj::Proj_doubleClicked() {}

void Proj::Close_clicked() { close(); }
