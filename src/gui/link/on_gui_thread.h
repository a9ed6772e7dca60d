#pragma once
// Work for the windows goes to the GUI thread; worker threads never touch a widget.

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

// Hands `step` to the GUI thread; it runs there once the event loop gets to it.
template <class F>
void OnGuiThread(F step) {
  if (QCoreApplication* a = QCoreApplication::instance())
    QMetaObject::invokeMethod(a, std::move(step), Qt::QueuedConnection);
}
