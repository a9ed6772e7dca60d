#include "gui/link/tcp_monitor.h"

#include <QMutexLocker>

#include "core/link/monitor_buffer.h"
#include "gui/link/threads.h"
#include "gui/app/instances.h"

namespace {
constexpr int kTimeoutMs = 2000;
constexpr int kReceiveMax = 1024;
// Shorter than the socket time-out, so that the stop flag and the link state are seen soon.
constexpr int kReceiveWaitMs = 250;
}  // namespace

MonitorSocket::MonitorSocket(int port, MonitorEncoding encoding, MonitorBuffer& buffer, int pauseBeforeMs)
    : PORT(port), encoding_(encoding), buffer_(buffer), pauseBeforeMs_(pauseBeforeMs) {}

TCP_Knx::TCP_Knx() : MonitorSocket(17103, MonitorEncoding::Utf8, KnxBuffer(), 0) {}

TCP_Lumo::TCP_Lumo() : MonitorSocket(17104, MonitorEncoding::Cp1251, LumoBuffer(), 100) {}

// Whether the controller link is up; for a connected monitor, whether it is still the link the
// monitor was opened for. A reconnect, perhaps to another controller, can close and reopen the
// link between two passes, and the monitor must not stay with the old controller.
bool MonitorSocket::Linked(bool connected) const {
  const Uploader* up = UP;
  if (!up) return false;
  QMutexLocker guard(&up->lock);
  if (!up->sock) return false;
  return !connected || (!link_.owner_before(up->sock) && !up->sock.owner_before(link_));
}

bool MonitorSocket::Connected() const {
  QMutexLocker guard(&lock);
  return sock != nullptr;
}

void MonitorSocket::run() {
  while (ACTIVE) {
    const bool connected = Connected();
    const bool up = Linked(connected);
    if (!up && connected)
      Close();
    else if (up && !connected)
      Open();
    else if (connected)
      ReceiveOnce();
    else
      msleep(100);
  }
  Close();
}

void MonitorSocket::Open() {
  Close();
  buff.clear();
  if (pauseBeforeMs_) msleep(pauseBeforeMs_);
  msleep(100);
  std::optional<QString> address;
  if (const Uploader* up = UP) {
    QMutexLocker guard(&up->lock);
    if (up->sock) {
      address = up->IP;
      link_ = up->sock;
    }
  }
  if (!address) return;
  std::shared_ptr<LinkSocket> opened;
  try {
    opened = LinkSocket::Connect(*address, static_cast<quint16>(PORT), kTimeoutMs);
  } catch (...) {
    Close();  // refused or unanswered: the next pass tries again
    return;
  }
  {
    QMutexLocker guard(&lock);
    sock = std::move(opened);
  }
  // Nothing of an earlier connection is drawn into the list of this one.
  RestartLines(buffer_);
}

void MonitorSocket::ReceiveOnce() {
  std::shared_ptr<LinkSocket> s;
  {
    QMutexLocker guard(&lock);
    s = sock;
  }
  if (!s) return;
  QByteArray chunk;
  const LinkSocket::Received got = s->Receive(chunk, kReceiveMax, kReceiveWaitMs);
  if (got == LinkSocket::Received::TimedOut) return;  // a quiet bus keeps the connection
  if (got != LinkSocket::Received::Data) {
    Close();
    return;
  }
  buff.append(chunk);
  QStringList lines;
  try {
    // Whole lines only: a character split between two receives is decoded once it is whole.
    lines = TakeMonitorLines(buff, encoding_);
  } catch (...) {
    Close();
    return;
  }
  AppendLines(buffer_, lines);
  if (MonitorCharCount(buff, encoding_) > kMaxPendingChars) Close();
}

void MonitorSocket::Send(const QString& data) {
  QMutexLocker guard(&lock);
  if (!sock) return;
  QByteArray bytes;
  try {
    bytes = EncodeMonitorText(data + QLatin1Char('\n'), encoding_);
  } catch (...) {
    return;
  }
  // One send call; a partial write is not completed.
  if (sock->SendSome(bytes.constData(), bytes.size(), kTimeoutMs) < 0) sock->Shutdown();
}

void MonitorSocket::Close() {
  DiscardLines(buffer_);
  std::shared_ptr<LinkSocket> s;
  {
    QMutexLocker guard(&lock);
    s = std::move(sock);
    sock.reset();
  }
  // The socket closes with its last holder, here.
}
