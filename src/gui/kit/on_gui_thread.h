#pragma once
// Work for the windows goes to the GUI thread; worker threads never touch a widget.

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <functional>

// Whether the caller runs on the GUI thread.
inline bool IsGuiThread() {
  const QCoreApplication* a = QCoreApplication::instance();
  return a && QThread::currentThread() == a->thread();
}

// Hands `step` to the GUI thread, where it runs once the event loop gets to it, for `receiver`
// (a window or a worker object, which live on the GUI thread): it is dropped if the receiver
// is gone by then. Steps run in the order they were handed over. The step itself passes through
// a queue of our own under a std::mutex, so ThreadSanitizer sees the hand-over; Qt's posted
// event only says that one step waits.
void OnGuiThread(QObject* receiver, std::function<void()> step);
