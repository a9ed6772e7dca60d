#include "core/link/frames.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <algorithm>
#include <cerrno>

namespace frames {

Got ReadOnce(int fd, QByteArray& chunk, int max, int waitMs) {
  chunk.clear();
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, waitMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Got::Failed;
    if (n == 0) return Got::TimedOut;
    break;
  }
  // Memory for what waits, not for the bound: a trickle of small pieces costs little each.
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
  const int want = std::min(waiting, max);
  chunk.resize(want);
  for (;;) {
    const ssize_t n = ::recv(fd, chunk.data(), static_cast<size_t>(want), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      chunk.clear();
      return errno == EAGAIN || errno == EWOULDBLOCK ? Got::TimedOut : Got::Failed;
    }
    chunk.resize(static_cast<int>(n));
    return n == 0 ? Got::Closed : Got::Data;
  }
}

namespace {
// Moves every complete line of `pending` + `chunk` into `lines`. Only the new bytes are searched
// for the line end, so a long incomplete line is never scanned again. Returns where the last
// line end stands in `chunk`, -1 for none.
template <typename Each>
int SplitLines(QByteArray& pending, const QByteArray& chunk, Each each) {
  const int inChunk = chunk.lastIndexOf('\n');
  if (inChunk < 0) {
    pending.append(chunk);
    return inChunk;
  }
  const int end = pending.size() + inChunk;
  pending.append(chunk);
  int from = 0;
  while (from <= end) {
    int at = pending.indexOf('\n', from);
    if (at < 0 || at > end) at = end;
    if (at > from) each(pending.mid(from, at - from));
    from = at + 1;
  }
  pending.remove(0, end + 1);
  return inChunk;
}
}  // namespace

void TakeLinkLines(QByteArray& pending, const QByteArray& chunk, qint64 maxPending, LinkPass& pass) {
  SplitLines(pending, chunk, [&](QByteArray line) { pass.lines.append(std::move(line)); });
  pass.overflow = pending.size() > maxPending;
}

LinkPass ReceiveLink(int fd, QByteArray& pending, qint64 maxPending, int waitMs) {
  LinkPass pass;
  QByteArray chunk;
  pass.got = ReadOnce(fd, chunk, kLinkReceiveMax, waitMs);
  if (pass.got == Got::Data) TakeLinkLines(pending, chunk, maxPending, pass);
  return pass;
}

void TakeMonitorPass(MonitorPending& pending, const QByteArray& chunk, MonitorEncoding encoding, MonitorPass& pass) {
  QStringList lines;
  int end = -1;
  try {
    end = SplitLines(pending.bytes, chunk,
                     [&](const QByteArray& line) { lines.append(DecodeMonitorText(line, encoding)); });
  } catch (...) {
    // The incomplete tail of this chunk stays out too: the connection ends anyway.
    pending.clear();
    pass.close = true;
    return;
  }
  pass.lines += lines;
  // Only the new bytes are counted: what stays is the earlier tail and the whole chunk, or the
  // part of the chunk after its last line end.
  if (end >= 0) pending.counted = MonitorCharCounter();
  pending.counted.Add(chunk.constData() + end + 1, chunk.size() - end - 1, encoding);
  if (pending.counted.chars > kMonitorMaxPendingChars) pass.close = true;
}

MonitorPass ReceiveMonitor(int fd, MonitorPending& pending, MonitorEncoding encoding, int waitMs) {
  MonitorPass pass;
  QByteArray chunk;
  pass.got = ReadOnce(fd, chunk, kMonitorReceiveMax, waitMs);
  if (pass.got == Got::Data)
    TakeMonitorPass(pending, chunk, encoding, pass);
  else if (pass.got != Got::TimedOut)
    pass.close = true;
  return pass;
}

}  // namespace frames
