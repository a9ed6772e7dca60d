#pragma once
// The program's message boxes, built in one place: the program's icon on the title bar,
// the texts, an optional symbol, style sheet and buttons; shown modally.

#include <QMessageBox>
#include <QString>

class QWidget;

struct Message {
  QString title;
  QString text;
  QString informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString styleSheet;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QWidget* parent = nullptr;
};

// Shows the box and waits; the button that closed it.
QMessageBox::StandardButton ShowMessage(const Message& message);
