// After a connect or a download: select a device the way the installer would, by a click
// on the flat device list at the pointer's offset from the button pressed last.

#include <QListWidget>
#include <QPushButton>

#include "gui/main/main_window.h"
#include "gui/platform/platform.h"

void Main::SelFirst() {
  platform::Services& pointer = platform::Current();
  const QPoint start = pointer.PointerPos();
  QWidget* button = W<QPushButton>(this, SEL_FIRST == QStringLiteral("cn") ? "Connect" : "Dl");
  QListWidget* list = W<QListWidget>(this, "Device_List");
  // The offset is taken between the two widgets' screen corners, in the toolkit's own
  // device-independent pixels, the unit the pointer services speak as well. Under an
  // interface scale (QT_SCALE_FACTOR = RE) widget positions and the pointer thus stay in one
  // unit; adding scaled widget offsets to raw screen pixels would miss by the factor RE.
  const QPoint offset = list->mapToGlobal(QPoint(0, 0)) - button->mapToGlobal(QPoint(0, 0));
  // An in-process click on our own list only; a point off the list clicks nothing.
  pointer.ClickOwnWidget(list, start + offset);
  pointer.MovePointer(start);
}
