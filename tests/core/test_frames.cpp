// Receiving on the controller link and the monitor connections, over a socket pair.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "core/link/frames.h"
#include "test_support.h"

namespace {

struct Pair {
  int near = -1, far = -1;
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = fds[0];
    far = fds[1];
  }
  ~Pair() {
    if (near >= 0) ::close(near);
    if (far >= 0) ::close(far);
  }
  void Write(const QByteArray& bytes) const { ASSERT_EQ(::write(far, bytes.constData(), bytes.size()), bytes.size()); }
  void CloseFar() {
    ::close(far);
    far = -1;
  }
};

TEST(Frames, LinkLinesWhereverTheChunksEnd) {
  struct Case {
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> lines;
    QByteArray pending;
  };
  const Case cases[] = {
      {"one line", {"A\n"}, {"A"}, ""},
      {"cut inside a line", {"A\nB", "B\nC"}, {"A", "BB"}, "C"},
      {"empty lines skipped", {"\n\nA\n\n\nB\n"}, {"A", "B"}, ""},
      {"line end alone", {"AB", "\n"}, {"AB"}, ""},
      {"no line end", {"AB", "CD"}, {}, "ABCD"},
      {"carriage return kept", {"A\r\n"}, {"A\r"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    QByteArray pending;
    QList<QByteArray> lines;
    for (const QByteArray& chunk : c.chunks) {
      pair.Write(chunk);
      const frames::LinkPass pass = frames::ReceiveLink(pair.near, pending, frames::kLinkMaxPending, 1000);
      EXPECT_EQ(pass.got, frames::Got::Data);
      EXPECT_FALSE(pass.overflow);
      lines += pass.lines;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(pending, c.pending);
  }
}

TEST(Frames, LinkEndsTimesOutAndOverflows) {
  Pair pair;
  QByteArray pending;
  EXPECT_EQ(frames::ReceiveLink(pair.near, pending, frames::kLinkMaxPending, 20).got, frames::Got::TimedOut);

  // More than the bound pending ends the link, after the complete lines of the same read.
  pair.Write("A\n" + QByteArray(11, 'x'));
  frames::LinkPass pass = frames::ReceiveLink(pair.near, pending, 10, 1000);
  EXPECT_EQ(pass.lines, QList<QByteArray>{"A"});
  EXPECT_TRUE(pass.overflow);
  pending.clear();
  pair.Write(QByteArray(10, 'x'));
  EXPECT_FALSE(frames::ReceiveLink(pair.near, pending, 10, 1000).overflow);

  pair.CloseFar();
  pass = frames::ReceiveLink(pair.near, pending, 10, 1000);
  EXPECT_EQ(pass.got, frames::Got::Closed);
  EXPECT_TRUE(pass.lines.isEmpty());
  // Readable, but no socket: the read fails.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  EXPECT_EQ(frames::ReceiveLink(fds[0], pending, 10, 0).got, frames::Got::Failed);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(Frames, OneReadTakesAtMostTheReceiveBound) {
  Pair pair;
  int size = 4 << 20;
  ::setsockopt(pair.far, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(pair.near, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  const QByteArray big(frames::kLinkReceiveMax + 5000, 'y');
  std::thread writer([&] { pair.Write(big + '\n'); });
  QByteArray pending;
  frames::LinkPass pass = frames::ReceiveLink(pair.near, pending, frames::kLinkMaxPending, 1000);
  EXPECT_LE(pending.size(), frames::kLinkReceiveMax);
  while (pass.lines.isEmpty()) pass = frames::ReceiveLink(pair.near, pending, frames::kLinkMaxPending, 1000);
  writer.join();
  EXPECT_EQ(pass.lines, QList<QByteArray>{big});
}

TEST(Frames, LongIncompleteLinkTokenIsNotScannedAgain) {
  // A token just under the bound arriving in small pieces: the line end is looked for in the new
  // bytes only, so this takes time in proportion to the bytes.
  QByteArray pending;
  frames::LinkPass pass;
  const QByteArray piece(1000, 'z');
  for (int i = 0; i < 20000; ++i) frames::TakeLinkLines(pending, piece, frames::kLinkMaxPending, pass);
  frames::TakeLinkLines(pending, "\n", frames::kLinkMaxPending, pass);
  ASSERT_EQ(pass.lines.size(), 1);
  EXPECT_EQ(pass.lines[0].size(), 20000 * 1000);
  EXPECT_TRUE(pending.isEmpty());
}

TEST(Frames, MonitorLinesDecodeInTheirEncoding) {
  struct Case {
    const char* name;
    MonitorEncoding encoding;
    QList<QByteArray> chunks;
    QStringList lines;
    bool close;
  };
  const Case cases[] = {
      {"utf-8 cut inside a character",
       MonitorEncoding::Utf8,
       {"1/1/1 \xd0", "\xb2\n\n"},
       {QStringLiteral("1/1/1 в")},
       false},
      {"cp1251", MonitorEncoding::Cp1251, {"\xc2\xea\xeb\n"}, {QStringLiteral("Вкл")}, false},
      {"undecodable line ends the connection", MonitorEncoding::Utf8, {"ok\n\xff\nlater\n"}, {}, true},
      {"cp1251 0x98", MonitorEncoding::Cp1251, {"a\x98\n"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    frames::MonitorPending pending;
    QStringList lines;
    bool close = false;
    for (const QByteArray& chunk : c.chunks) {
      pair.Write(chunk);
      const frames::MonitorPass pass = frames::ReceiveMonitor(pair.near, pending, c.encoding, 1000);
      EXPECT_EQ(pass.got, frames::Got::Data);
      lines += pass.lines;
      close = close || pass.close;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(close, c.close);
  }
}

TEST(Frames, MonitorLineOverTheBoundEndsTheConnection) {
  // Characters count, not bytes: a UTF-8 line of two-byte characters may hold twice the bytes.
  struct Case {
    const char* name;
    QByteArray unit;
    qint64 units;
    bool close;
  };
  const Case cases[] = {
      {"ascii at the bound", "a", frames::kMonitorMaxPendingChars, false},
      {"ascii over it", "a", frames::kMonitorMaxPendingChars + 1, true},
      {"two-byte characters at the bound", "\xd0\xb2", frames::kMonitorMaxPendingChars, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames::MonitorPending pending;
    frames::MonitorPass pass;
    QByteArray all;
    for (qint64 i = 0; i < c.units; ++i) all += c.unit;
    for (int at = 0; at < all.size() && !pass.close; at += frames::kMonitorReceiveMax)
      frames::TakeMonitorPass(pending, all.mid(at, frames::kMonitorReceiveMax), MonitorEncoding::Utf8, pass);
    EXPECT_EQ(pass.close, c.close);
  }
  Pair pair;
  frames::MonitorPending pending;
  EXPECT_FALSE(frames::ReceiveMonitor(pair.near, pending, MonitorEncoding::Utf8, 20).close);
  pair.CloseFar();
  const frames::MonitorPass closed = frames::ReceiveMonitor(pair.near, pending, MonitorEncoding::Utf8, 1000);
  EXPECT_EQ(closed.got, frames::Got::Closed);
  EXPECT_TRUE(closed.close);
}

// A line that never ends, trickled in three bytes at a time (so UTF-8 characters are cut in
// every way): the connection ends at the first receive after which more than the bound of
// characters wait, and the characters are counted once each, not again on every receive.
TEST(Frames, MonitorLineTrickledInSmallPiecesCostsItsLength) {
  struct Case {
    const char* name;
    MonitorEncoding encoding;
    QByteArray unit;
    qint64 closesAtBytes;  // the bytes fed when the connection ends
  };
  const Case cases[] = {
      // Byte 200,001 is the lead of character 100,001.
      {"utf-8, two-byte characters", MonitorEncoding::Utf8, "\xd0\xb2", 200001},
      {"cp1251", MonitorEncoding::Cp1251, "\xe2", 100002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray line = c.unit.repeated(400000 / c.unit.size());
    frames::MonitorPending pending;
    frames::MonitorPass pass;
    qint64 fed = 0;
    QElapsedTimer clock;
    clock.start();
    while (!pass.close && fed < line.size()) {
      frames::TakeMonitorPass(pending, line.mid(static_cast<int>(fed), 3), c.encoding, pass);
      fed += 3;
    }
    const qint64 ms = clock.elapsed() / testing_support::kSanitizerSlowdown;
    EXPECT_TRUE(pass.close);
    EXPECT_EQ(fed, c.closesAtBytes);
    EXPECT_TRUE(pass.lines.isEmpty());
    EXPECT_EQ(pending.counted.chars, MonitorCharCount(pending.bytes, c.encoding));
    // Counting the waiting line again on every receive takes seconds here.
    EXPECT_LT(ms, 500) << ms << " ms";
  }
}

// The running count, reset at every line end, is the count of what waits, however the text
// is cut and wherever the line ends fall.
TEST(Frames, MonitorRunningCountIsTheCountOfTheWaitingBytes) {
  const QByteArray pieces[] = {"a", "\n", "\xd0\xb2", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "1/2/3 "};
  QRandomGenerator random(21);
  for (int round = 0; round < 50; ++round) {
    QByteArray text;
    while (text.size() < 3000) text += pieces[random.bounded(int(std::size(pieces)))];
    frames::MonitorPending pending;
    frames::MonitorPass pass;
    for (int at = 0; at < text.size();) {
      const int size = 1 + random.bounded(40);
      frames::TakeMonitorPass(pending, text.mid(at, size), MonitorEncoding::Utf8, pass);
      at += size;
      ASSERT_FALSE(pass.close);
      ASSERT_EQ(pending.counted.chars, MonitorCharCount(pending.bytes, MonitorEncoding::Utf8)) << round << " " << at;
    }
  }
}

}  // namespace
