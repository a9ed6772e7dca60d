#include "link/screen.h"

#include <QListWidget>
#include <QMutexLocker>
#include <optional>

#include "link/on_gui_thread.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/state.h"

namespace {
// Takes the newest waiting line of a monitor buffer, if any.
std::optional<QString> TakeLine(QStringList& buffer, QMutex& lock) {
  QMutexLocker guard(&lock);
  if (buffer.isEmpty()) return std::nullopt;
  return buffer.takeLast();
}
}  // namespace

Screen::Screen() = default;

void Screen::run() {
  while (ACTIVE) {
    msleep(50);
    OnGuiThread([this] { Draw(); });
  }
}

void Screen::Draw() {
  try {
    if (!window) return;
    bool knxLine = true;
    std::optional<QString> line = TakeLine(KNX_BUFF, KNX_BUFF_LOCK);
    if (!line) {
      knxLine = false;
      line = TakeLine(LUMO_BUFF, LUMO_BUFF_LOCK);
    }
    if (!line) return;
    W<QListWidget>(window, knxLine ? "KNX_Tcp" : "LUMO_Tcp")->addItem(*line);
    (knxLine ? KNX : LUMO) = true;
  } catch (...) {
    // A drawing step that cannot draw simply waits for the next tick.
  }
}
