#pragma once
// The stand-in controller of tests/peers/monitor_peer.py, driven from a test, and a controller
// link held up through the Uploader's own state so that the monitor threads follow it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/kit/instances.h"
#include "gui/link/link_socket.h"
#include "gui/link/uploader.h"
#include "test_support.h"

namespace monitor_peer {

using testing_support::Eventually;

class Peer {
 public:
  // `host` is a loopback address of the test's own; extra arguments as the script takes them.
  explicit Peer(const QString& host, const QStringList& extra = {"--link"}) : host_(host) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{testing_support::SourcePath(QStringLiteral("tests/peers/monitor_peer.py")),
                               QStringLiteral("--host"), host} +
                       extra);
    ready_ = process_.waitForStarted(10000) && WaitFor(QStringLiteral("READY"), 10000);
  }
  ~Peer() {
    process_.write("{\"quit\": true}\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
  bool Ready() const { return ready_; }
  const QString& Host() const { return host_; }

  void Command(const QByteArray& json) {
    process_.write(json + '\n');
    process_.waitForBytesWritten(3000);
  }
  // Raw bytes to the current client of a port; waits until the peer has sent them.
  bool SendHex(int port, const QByteArray& bytes) {
    Command(
        QStringLiteral("{\"send\": %1, \"hex\": \"%2\"}").arg(port).arg(QString::fromLatin1(bytes.toHex())).toUtf8());
    return WaitFor(QStringLiteral("SENT %1 %2").arg(port).arg(bytes.size()), 5000);
  }
  bool CloseClient(int port) {
    Command(QStringLiteral("{\"close\": %1}").arg(port).toUtf8());
    return WaitFor(QStringLiteral("CLOSED %1").arg(port), 5000);
  }

  // Waits until the peer has reported `event` (a whole line) since the last Forget.
  bool WaitFor(const QString& event, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      Read();
      if (events_.contains(event)) return true;
      if (clock.elapsed() > timeoutMs) return false;
      QTest::qWait(10);
    }
  }
  int Count(const QString& event) {
    Read();
    return events_.count(event);
  }
  QStringList Events() {
    Read();
    return events_;
  }
  void Forget() {
    Read();
    events_.clear();
  }

 private:
  void Read() {
    partial_ += process_.readAllStandardOutput();
    int end;
    while ((end = partial_.indexOf('\n')) >= 0) {
      events_ << QString::fromUtf8(partial_.left(end));
      partial_.remove(0, end + 1);
    }
  }

  QString host_;
  QProcess process_;
  QByteArray partial_;
  QStringList events_;
  bool ready_ = false;
};

// The controller link as the monitor threads see it: `UP` with a connected socket and the
// address of the peer's port 17117.
class Link {
 public:
  Link() {
    previous_ = UP;
    UP = &uploader_;
  }
  ~Link() {
    Down();
    UP = previous_;
  }
  bool Up(const QString& host) {
    try {
      uploader_.Attach(host, LinkSocket::Connect(host, 17117, 2000));
      return true;
    } catch (...) {
      return false;
    }
  }
  void Down() { uploader_.Detach(); }

 private:
  Uploader uploader_;
  Uploader* previous_ = nullptr;
};

}  // namespace monitor_peer
