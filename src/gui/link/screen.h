#pragma once
// The monitor drawer thread.

#include <QThread>
#include <atomic>
#include <mutex>

class Main;
class QListWidget;
class MonitorBuffer;

// The monitor drawer (`SCR`): every 50 ms one drawing step on the GUI thread, which moves the
// waiting monitor lines into the two monitor lists.
class Screen : public QThread {
  Q_OBJECT

 public:
  Screen();
  ~Screen() override;

  std::atomic<int> ACTIVE{1};
  // A line went into the KNX or controller-event list and awaits trimming and scrolling.
  bool KNX = false;
  bool LUMO = false;

  // Lines a drawing step moves into one list at most.
  static constexpr int kBatch = 500;
  // Lines an auto-scrolling list keeps.
  static constexpr int kKeep = 300;

  // One drawing step; GUI thread only. Finds no main window: does nothing.
  void Draw();

 protected:
  void run() override;

 private:
  struct Monitor;
  void Step(Main& w, const Monitor& m);

  std::atomic<bool> queued_{false};  // a step is handed to the GUI thread and not yet run
  // Taken as the loop's last step and by the destructor: the loop's end comes before the
  // drawer goes, also for ThreadSanitizer, which does not see QThread's own finish and wait.
  std::mutex end_;
};
