#include "gui/kit/on_gui_thread.h"

#include <QMetaObject>
#include <QPointer>
#include <deque>
#include <mutex>
#include <utility>

namespace {

struct Waiting {
  QPointer<QObject> receiver;
  std::function<void()> step;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::deque<Waiting>& Queue() {
  static std::deque<Waiting> queue;
  return queue;
}

// Runs the oldest waiting step: one posted event for each step handed over, all of them to the
// application object, so none is lost with a receiver that goes first.
void RunOldest() {
  Waiting next;
  {
    std::lock_guard<std::mutex> guard(Lock());
    if (Queue().empty()) return;
    next = std::move(Queue().front());
    Queue().pop_front();
  }
  if (next.receiver) next.step();
}

}  // namespace

void OnGuiThread(QObject* receiver, std::function<void()> step) {
  QCoreApplication* a = QCoreApplication::instance();
  if (!receiver || !a) return;
  {
    std::lock_guard<std::mutex> guard(Lock());
    Queue().push_back(Waiting{QPointer<QObject>(receiver), std::move(step)});
  }
  QMetaObject::invokeMethod(a, &RunOldest, Qt::QueuedConnection);
}
