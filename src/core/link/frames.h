#pragma once
// Receiving on the controller link and the monitor connections: one pass reads once from a
// socket descriptor into the pending bytes and takes out every complete line. The worker
// threads only call these; the line rules and bounds live here, in one place.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "core/link/monitor_text.h"

namespace frames {

enum class Got { Data, Closed, TimedOut, Failed };

// Waits up to `waitMs` for data on `fd` and takes at most `max` bytes into `chunk`
// (replaced). A wait that ends without data, or a read that would block, is TimedOut.
Got ReadOnce(int fd, QByteArray& chunk, int max, int waitMs);

// The controller link: newline-ended tokens.
inline constexpr int kLinkReceiveMax = 1000000;         // bytes taken by one read
inline constexpr qint64 kLinkMaxPending = 256LL << 20;  // bytes of an incomplete token

struct LinkPass {
  Got got = Got::TimedOut;
  QList<QByteArray> lines;  // complete tokens in order, empty lines dropped
  bool overflow = false;    // the incomplete token outgrew the bound: the link is to close
};

// Appends `chunk` to `pending` and takes out every complete line. `overflow` is set when what
// stays pending is longer than `maxPending`.
void TakeLinkLines(QByteArray& pending, const QByteArray& chunk, qint64 maxPending, LinkPass& pass);

// One receive pass of the link: ReadOnce, then TakeLinkLines on Data. On Closed or Failed
// nothing is taken and the link is to close; on TimedOut it stays.
LinkPass ReceiveLink(int fd, QByteArray& pending, qint64 maxPending = kLinkMaxPending, int waitMs = 250);

// The monitor connections: newline-ended text lines in the monitor's encoding.
inline constexpr int kMonitorReceiveMax = 1024;
inline constexpr qint64 kMonitorMaxPendingChars = 100000;  // characters of an incomplete line

// The incomplete line of a monitor connection, with its characters counted as its bytes
// arrive, so that a line that never ends is not counted again on every receive.
struct MonitorPending {
  QByteArray bytes;
  MonitorCharCounter counted;
  bool isEmpty() const { return bytes.isEmpty(); }
  void clear() { *this = MonitorPending(); }
};

struct MonitorPass {
  Got got = Got::TimedOut;
  QStringList lines;   // decoded complete lines, empty ones dropped
  bool close = false;  // end the connection (closed, failed, undecodable, or overlong line)
};

// Appends `chunk` to `pending` and decodes every complete line. A line that does not decode
// closes the connection and the lines of the same chunk are dropped with it; so does an
// incomplete line of more than kMonitorMaxPendingChars characters, after the complete lines.
void TakeMonitorPass(MonitorPending& pending, const QByteArray& chunk, MonitorEncoding encoding, MonitorPass& pass);

// One receive pass of a monitor connection.
MonitorPass ReceiveMonitor(int fd, MonitorPending& pending, MonitorEncoding encoding, int waitMs = 250);

}  // namespace frames
