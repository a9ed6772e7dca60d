#pragma once
// Answers the right-click menus (and the modal dialogs) that a test's click opens.

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace menu_driver {

// Answers the popups (and modal dialogs) that open while a right click is handled.
class MenuDriver {
 public:
  // One answer per menu, in order: the entry to choose, or "" to dismiss with Escape.
  explicit MenuDriver(QStringList answers) : answers_(std::move(answers)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    timer_.start();
  }
  QStringList menus;  // the entries of every menu opened, joined by "|"
  int dialogs = 0;    // modal dialogs cancelled (a file dialog, say)

 private:
  void Step() {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      if (menu == last_) return;
      last_ = menu;
      QStringList entries;
      for (QAction* a : menu->actions()) entries << a->text();
      menus << entries.join('|');
      const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions())
        if (a->text() == answer) chosen = a;
      if (chosen) {
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        QTest::keyClick(menu, Qt::Key_Escape);
      }
      return;
    }
    last_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  }
  QStringList answers_;
  QTimer timer_;
  QMenu* last_ = nullptr;
};

}  // namespace menu_driver
