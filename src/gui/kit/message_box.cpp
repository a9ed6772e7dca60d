/*
 * Turns a Message into a QMessageBox on the stack, skips an empty style sheet or informative text,
 * blocks in exec() and maps the clicked button to its standard value.
 */
#include "gui/kit/message_box.h"

#include <QIcon>

#include "core/base/state.h"

QMessageBox::StandardButton ShowMessage(const Message& message) {
  QMessageBox box(message.parent);
  box.setIcon(message.icon);
  box.setStandardButtons(message.buttons);
  if (!message.styleSheet.isEmpty()) box.setStyleSheet(message.styleSheet);
  box.setWindowIcon(QIcon(APP_PATH + QStringLiteral("icon.png")));
  box.setWindowTitle(message.title);
  box.setText(message.text);
  if (!message.informative.isEmpty()) box.setInformativeText(message.informative);
  box.exec();
  return box.standardButton(box.clickedButton());
}
