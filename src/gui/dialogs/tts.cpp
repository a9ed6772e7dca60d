#include "gui/dialogs/tts.h"

#include <QPushButton>
#include <QTableWidget>

Tts::Tts() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this, [this] { Port_Clicked(); });
}

void Tts::Port_Clicked() {}

void Tts::Init() {
  show();
  Show();
}

void Tts::Show() {}

void Tts::Close_clicked() { close(); }
