#include "gui/link/tcp_monitor.h"

#include "core/link/monitor_buffer.h"
#include "gui/kit/instances.h"
#include "gui/link/uploader.h"

#include <utility>

namespace {
constexpr int kTimeoutMs = 2000;
// Shorter than the socket time-out, so that the stop flag and the link state are seen soon.
constexpr int kReceiveWaitMs = 250;
}  // namespace

MonitorSocket::MonitorSocket(int port, MonitorEncoding encoding, MonitorBuffer& buffer, int pauseBeforeMs)
    : PORT(port), encoding_(encoding), buffer_(buffer), pauseBeforeMs_(pauseBeforeMs) {}

// The thread's last touch of the socket comes before the socket goes, also for
// ThreadSanitizer, which does not see QThread's own finish and wait.
MonitorSocket::~MonitorSocket() { std::lock_guard<std::mutex> guard(lock_); }

TCP_Knx::TCP_Knx() : MonitorSocket(17103, MonitorEncoding::Utf8, KNX_BUFF, 0) {}

TCP_Lumo::TCP_Lumo() : MonitorSocket(17104, MonitorEncoding::Cp1251, LUMO_BUFF, 100) {}

// Whether the controller link is up; for a connected monitor, whether it is still the link the
// monitor was opened for. A reconnect, perhaps to another controller, can close and reopen the
// link between two passes, and the monitor must not stay with the old controller.
bool MonitorSocket::Linked(bool connected) const {
  const Uploader* up = UP;
  if (!up) return false;
  return connected ? up->IsLink(link_) : up->Linked();
}

bool MonitorSocket::Connected() const {
  std::lock_guard<std::mutex> guard(lock_);
  return sock_ != nullptr;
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
  if (const Uploader* up = UP) address = up->Follow(link_);
  if (!address) return;
  std::shared_ptr<LinkSocket> opened;
  try {
    opened = LinkSocket::Connect(*address, static_cast<quint16>(PORT), kTimeoutMs);
  } catch (...) {
    Close();  // refused or unanswered: the next pass tries again
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    sock_ = std::move(opened);
  }
  // Nothing of an earlier connection is drawn into the list of this one.
  buffer_.Restart();
}

void MonitorSocket::ReceiveOnce() {
  std::shared_ptr<LinkSocket> s;
  {
    std::lock_guard<std::mutex> guard(lock_);
    s = sock_;
  }
  if (!s) return;
  QByteArray chunk;
  const LinkSocket::Received got = s->Receive(chunk, frames::kMonitorReceiveMax, kReceiveWaitMs);
  if (got == LinkSocket::Received::TimedOut) return;  // a quiet bus keeps the connection
  if (got != LinkSocket::Received::Data) {
    Close();
    return;
  }
  // Whole lines only: a character split between two receives is decoded once it is whole.
  frames::MonitorPass pass;
  frames::TakeMonitorPass(buff, chunk, encoding_, pass);
  buffer_.Append(pass.lines);
  if (pass.close) Close();
}

void MonitorSocket::Send(const QString& data) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!sock_) return;
  QByteArray bytes;
  try {
    bytes = EncodeMonitorText(data + QLatin1Char('\n'), encoding_);
  } catch (...) {
    return;
  }
  // One send call; a partial write is not completed.
  if (sock_->SendSome(bytes.constData(), bytes.size(), kTimeoutMs) < 0) sock_->Shutdown();
}

void MonitorSocket::Close() {
  buffer_.Discard();
  std::shared_ptr<LinkSocket> s;
  {
    std::lock_guard<std::mutex> guard(lock_);
    s = std::exchange(sock_, nullptr);
  }
  // The socket closes with its last holder, here.
}
