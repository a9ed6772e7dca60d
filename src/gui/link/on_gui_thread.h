#pragma once
// Work for the windows goes to the GUI thread; worker threads never touch a widget.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

// Whether the caller runs on the GUI thread.
inline bool IsGuiThread() {
  const QCoreApplication* a = QCoreApplication::instance();
  return a && QThread::currentThread() == a->thread();
}

// Hands `step` to the thread of `receiver` (a window or a worker object, which live on the GUI
// thread); it runs there once the event loop gets to it, and is dropped with the receiver if
// that goes first. Calls handed over from one thread run in the order they were handed.
template <class F>
void OnGuiThread(QObject* receiver, F step) {
  if (receiver) QMetaObject::invokeMethod(receiver, std::move(step), Qt::QueuedConnection);
}
