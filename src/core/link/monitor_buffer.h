#pragma once
// The waiting lines of the two monitors (KNX_BUFF, LUMO_BUFF) with their clear request.
// The monitor thread is the only writer, the drawing step on the GUI thread the only reader.
// The waiting lines have a bound: lines over it are dropped and counted, and the count comes
// out as one line of its own at the place where they went missing.

#include <QString>
#include <QStringList>
#include <mutex>

// Bounds of the waiting lines of one monitor.
constexpr int kMaxWaitingLines = 20000;
constexpr qint64 kMaxWaitingChars = 8000000;

// The line that stands for `count` dropped lines.
QString LostLinesText(qint64 count);

// Every method takes the buffer's lock.
class MonitorBuffer {
 public:
  // Appends received lines in order, within the bounds.
  void Append(const QStringList& lines);
  // Drops every waiting line, and the count of dropped ones with them.
  void Discard();
  // A new connection: drops the waiting lines and asks for the list to be emptied.
  void Restart();
  // Reads and resets the clear request.
  bool TakeClearRequest();
  // Takes up to `max` waiting lines, oldest first; once nothing more waits, the count of
  // dropped lines follows as its line.
  QStringList Take(int max);
  // A copy of the waiting lines, oldest first.
  QStringList Waiting() const;

 private:
  bool Room(qint64 chars) const;
  void Keep(const QString& line);
  void Forget();

  mutable std::mutex lock_;
  QStringList lines_;   // oldest first
  bool clear_ = false;  // the list is to be emptied before anything more of this monitor is drawn
  qint64 lost_ = 0;     // lines dropped since the last line that was kept
  qint64 chars_ = 0;    // characters of the waiting lines
};

extern MonitorBuffer KNX_BUFF;   // KNX monitor lines waiting to be drawn
extern MonitorBuffer LUMO_BUFF;  // controller-event lines waiting to be drawn
