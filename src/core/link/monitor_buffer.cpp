#include "core/link/monitor_buffer.h"

#include <QMutexLocker>

#include "core/base/state.h"

MonitorBuffer& KnxBuffer() {
  static MonitorBuffer buffer{KNX_BUFF, KNX_BUFF_LOCK};
  return buffer;
}

MonitorBuffer& LumoBuffer() {
  static MonitorBuffer buffer{LUMO_BUFF, LUMO_BUFF_LOCK};
  return buffer;
}

QString LostLinesText(qint64 count) { return QStringLiteral("Потеряно строк: %1").arg(count); }

namespace {
bool Room(const MonitorBuffer& b, qint64 chars) {
  return b.lines.size() < kMaxWaitingLines && b.chars + chars <= kMaxWaitingChars;
}

void Keep(MonitorBuffer& b, const QString& line) {
  b.lines.append(line);
  b.chars += line.size();
}

void Forget(MonitorBuffer& b) {
  b.lines.clear();
  b.lost = 0;
  b.chars = 0;
}
}  // namespace

void AppendLines(MonitorBuffer& buffer, const QStringList& lines) {
  QMutexLocker guard(&buffer.lock);
  for (const QString& line : lines) {
    if (buffer.lost > 0) {
      const QString note = LostLinesText(buffer.lost);
      if (!Room(buffer, note.size())) {
        ++buffer.lost;
        continue;
      }
      Keep(buffer, note);
      buffer.lost = 0;
    }
    if (Room(buffer, line.size()))
      Keep(buffer, line);
    else
      ++buffer.lost;
  }
}

void DiscardLines(MonitorBuffer& buffer) {
  QMutexLocker guard(&buffer.lock);
  Forget(buffer);
}

void RestartLines(MonitorBuffer& buffer) {
  QMutexLocker guard(&buffer.lock);
  Forget(buffer);
  buffer.clear = true;
}

bool TakeClearRequest(MonitorBuffer& buffer) {
  QMutexLocker guard(&buffer.lock);
  const bool asked = buffer.clear;
  buffer.clear = false;
  return asked;
}

QStringList TakeLines(MonitorBuffer& buffer, int max) {
  QMutexLocker guard(&buffer.lock);
  QStringList taken;
  if (buffer.lines.size() <= max) {
    taken.swap(buffer.lines);
  } else {
    taken = buffer.lines.mid(0, max);
    buffer.lines.erase(buffer.lines.begin(), buffer.lines.begin() + max);
  }
  for (const QString& line : taken) buffer.chars -= line.size();
  // Lines pushed by others than AppendLines are not counted in; never let the sum go below.
  if (buffer.lines.isEmpty() || buffer.chars < 0) buffer.chars = 0;
  if (buffer.lines.isEmpty() && buffer.lost > 0) {
    taken.append(LostLinesText(buffer.lost));
    buffer.lost = 0;
  }
  return taken;
}
