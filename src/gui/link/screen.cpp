#include "gui/link/screen.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>

#include "core/base/state.h"
#include "core/link/monitor_buffer.h"
#include "gui/kit/appearance.h"
#include "gui/kit/designer.h"
#include "gui/kit/instances.h"
#include "gui/kit/on_gui_thread.h"
#include "gui/main/main_window.h"

namespace {
// The first marker that occurs anywhere in a line decides its colours; none: the list's own.
struct Marker {
  QChar character;
  const QColor* text;
  const QColor* background;  // nullptr: the list's own
};

const QColor& White() {
  static const QColor white(QStringLiteral("white"));
  return white;
}

const Marker kKnxMarkers[] = {{QLatin1Char('?'), &GREEN, nullptr},
                              {QLatin1Char('>'), &RED, nullptr},
                              {QLatin1Char('<'), &BLUE, nullptr},
                              {QLatin1Char('!'), &White(), &RED},
                              {QLatin1Char('#'), &White(), &BLUE}};
const Marker kLumoMarkers[] = {
    {QLatin1Char('?'), &GREEN, nullptr}, {QLatin1Char('<'), &RED, nullptr}, {QLatin1Char('>'), &BLUE, nullptr}};

template <size_t N>
QListWidgetItem* MakeItem(const QString& line, const Marker (&markers)[N]) {
  QString shown = line;
  shown.remove(QLatin1Char('>'));
  shown.remove(QLatin1Char('<'));
  auto* item = new QListWidgetItem(shown);
  for (const Marker& m : markers) {
    if (!line.contains(m.character)) continue;
    item->setForeground(QBrush(*m.text));
    if (m.background) item->setBackground(QBrush(*m.background));
    break;
  }
  return item;
}
}  // namespace

struct Screen::Monitor {
  MonitorBuffer& buffer;
  const char* list;
  bool Main::*scrolling;
  bool Screen::*added;
  bool knx;
};

Screen::Screen() = default;

Screen::~Screen() { std::lock_guard<std::mutex> guard(end_); }

void Screen::run() {
  while (ACTIVE) {
    msleep(50);
    // One step at a time: a busy GUI thread gets no pile of steps to work off.
    if (queued_.exchange(true)) continue;
    // Queued to this object: a step still waiting when the drawer goes is dropped with it.
    OnGuiThread(this, [this] {
      queued_ = false;
      if (ACTIVE) Draw();
    });
  }
  std::lock_guard<std::mutex> guard(end_);
}

void Screen::Draw() {
  try {
    if (!window) return;
    Main& w = *window;
    const Monitor knx{KNX_BUFF, "KNX_Tcp", &Main::KNX_IsScroll, &Screen::KNX, true};
    const Monitor lumo{LUMO_BUFF, "LUMO_Tcp", &Main::LUMO_IsScroll, &Screen::LUMO, false};
    Step(w, knx);
    Step(w, lumo);
  } catch (...) {
    // A drawing step that cannot draw simply waits for the next tick.
  }
}

void Screen::Step(Main& w, const Monitor& m) {
  QListWidget* list = W<QListWidget>(&w, m.list);
  if (m.buffer.TakeClearRequest()) list->clear();
  bool& added = this->*m.added;
  if (w.*m.scrolling && added) {
    const int extra = list->count() - kKeep;
    if (extra > 0) list->model()->removeRows(0, extra);
    list->scrollToBottom();
    added = false;
    return;
  }
  const QStringList lines = m.buffer.Take(kBatch);
  if (lines.isEmpty()) return;
  for (const QString& line : lines) list->addItem(m.knx ? MakeItem(line, kKnxMarkers) : MakeItem(line, kLumoMarkers));
  added = true;
}
