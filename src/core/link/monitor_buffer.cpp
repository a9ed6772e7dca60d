/*
 * Holds received monitor lines between the thread that appends them and the one that takes them.
 * Public methods lock and then call Room, Keep and Forget, which rely on that lock and must not
 * take it again. Lines that do not fit are only counted, and the count later enters the queue or
 * the taken lines as a note.
 */
#include "core/link/monitor_buffer.h"

#include "core/base/state.h"

MonitorBuffer KNX_BUFF;
MonitorBuffer LUMO_BUFF;

QString LostLinesText(qint64 count) { return QStringLiteral("Потеряно строк: %1").arg(count); }

bool MonitorBuffer::Room(qint64 chars) const {
  return lines_.size() < kMaxWaitingLines && chars_ + chars <= kMaxWaitingChars;
}

void MonitorBuffer::Keep(const QString& line) {
  lines_.append(line);
  chars_ += line.size();
}

void MonitorBuffer::Forget() {
  lines_.clear();
  lost_ = 0;
  chars_ = 0;
}

void MonitorBuffer::Append(const QStringList& lines) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const QString& line : lines) {
    // The note goes in before the next kept line, marking the gap, and uses up room itself. With
    // one free slot it takes that slot, and the current line starts a new count at 1.
    if (lost_ > 0) {
      const QString note = LostLinesText(lost_);
      if (!Room(note.size())) {
        ++lost_;
        continue;
      }
      Keep(note);
      lost_ = 0;
    }
    if (Room(line.size()))
      Keep(line);
    else
      ++lost_;
  }
}

void MonitorBuffer::Discard() {
  std::lock_guard<std::mutex> guard(lock_);
  Forget();
}

void MonitorBuffer::Restart() {
  std::lock_guard<std::mutex> guard(lock_);
  Forget();
  clear_ = true;
}

bool MonitorBuffer::TakeClearRequest() {
  std::lock_guard<std::mutex> guard(lock_);
  const bool asked = clear_;
  clear_ = false;
  return asked;
}

QStringList MonitorBuffer::Take(int max) {
  std::lock_guard<std::mutex> guard(lock_);
  QStringList taken;
  if (lines_.size() <= max) {
    taken.swap(lines_);
  } else {
    taken = lines_.mid(0, max);
    lines_.erase(lines_.begin(), lines_.begin() + max);
  }
  for (const QString& line : taken) chars_ -= line.size();
  if (lines_.isEmpty()) chars_ = 0;
  // Losses still counted here came after the last kept line, so their note must wait until the
  // queue is empty. The result can then hold max + 1 lines.
  if (lines_.isEmpty() && lost_ > 0) {
    taken.append(LostLinesText(lost_));
    lost_ = 0;
  }
  return taken;
}

QStringList MonitorBuffer::Waiting() const {
  std::lock_guard<std::mutex> guard(lock_);
  return UnsharedCopy(lines_);
}
