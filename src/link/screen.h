#pragma once
// The monitor drawer thread.

#include <QThread>
#include <atomic>

// The monitor drawer (`SCR`): every 50 ms one drawing step on the GUI thread.
class Screen : public QThread {
  Q_OBJECT

 public:
  Screen();

  std::atomic<int> ACTIVE{1};
  // A line went into the KNX or controller-event list and awaits trimming and scrolling.
  bool KNX = false;
  bool LUMO = false;

  // One drawing step; GUI thread only. Finds no main window: does nothing.
  void Draw();

 protected:
  void run() override;
};
