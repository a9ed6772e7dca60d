#pragma once
// The waiting lines of the two monitors (KNX_BUFF, LUMO_BUFF) with their clear request.
// The monitor thread is the only writer, the drawing step on the GUI thread the only reader.
// The waiting lines have a bound: lines over it are dropped and counted, and the count comes
// out as one line of its own at the place where they went missing.

#include <QMutex>
#include <QString>
#include <QStringList>

struct MonitorBuffer {
  QStringList& lines;  // oldest first
  QMutex& lock;        // guards everything here
  bool clear = false;  // the list is to be emptied before anything more of this monitor is drawn
  qint64 lost = 0;     // lines dropped since the last line that was kept
  qint64 chars = 0;    // characters of the waiting lines
};

MonitorBuffer& KnxBuffer();   // over KNX_BUFF
MonitorBuffer& LumoBuffer();  // over LUMO_BUFF

// Bounds of the waiting lines of one monitor.
constexpr int kMaxWaitingLines = 20000;
constexpr qint64 kMaxWaitingChars = 8000000;

// The line that stands for `count` dropped lines.
QString LostLinesText(qint64 count);

// Appends received lines in order, within the bounds.
void AppendLines(MonitorBuffer& buffer, const QStringList& lines);
// Drops every waiting line, and the count of dropped ones with them.
void DiscardLines(MonitorBuffer& buffer);
// A new connection: drops the waiting lines and asks for the list to be emptied.
void RestartLines(MonitorBuffer& buffer);
// Reads and resets the clear request.
bool TakeClearRequest(MonitorBuffer& buffer);
// Takes up to `max` waiting lines, oldest first; once nothing more waits, the count of
// dropped lines follows as its line.
QStringList TakeLines(MonitorBuffer& buffer, int max);
