/*
 * Opens a TCP connection within a time limit and moves bytes over it. Connect resolves the host,
 * connects in non-blocking mode, waits with poll and then restores blocking mode; later waits are
 * again bounded by poll or by frames::ReadOnce. Connect reports trouble by throwing, while
 * Receive, SendSome and SendAll report it in their results.
 */
#include "gui/link/link_socket.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "core/base/trace.h"
#include "core/link/frames.h"

namespace {
quint32 ResolveIPv4(const QString& host) {
  static const QRegularExpression numeric(QStringLiteral("^[0-9.]*$"));
  QHostAddress address;
  if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol) return address.toIPv4Address();
  if (numeric.match(host).hasMatch()) throw Error(QStringLiteral("not an IPv4 address"));
  const QHostInfo info = QHostInfo::fromName(host);
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toIPv4Address();
  throw Error(QStringLiteral("host does not resolve"));
}

// Waits for `events` on fd; false on time-out.
bool WaitFor(int fd, short events, int timeoutMs, short* got = nullptr) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(QStringLiteral("poll failed"));
    // poll also reports errors and hang-ups that were not asked for, so a true result means
    // something happened, not that it succeeded.
    if (got) *got = p.revents;
    return n > 0;
  }
}
}  // namespace

LinkSocket::~LinkSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<LinkSocket> LinkSocket::Connect(const QString& host, quint16 port, int timeoutMs) {
  const quint32 ip = ResolveIPv4(host);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw Error(QStringLiteral("no socket"));
  // The object owns the descriptor from here on, so each later throw closes it.
  std::unique_ptr<LinkSocket> s(new LinkSocket(fd));
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  // A non-blocking connect bounded by the time-out, then back to blocking use under poll.
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(ip);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS) throw Error(QStringLiteral("connection refused"));
    if (!WaitFor(fd, POLLOUT, timeoutMs)) throw Error(QStringLiteral("connection timed out"));
    int err = 0;
    socklen_t len = sizeof err;
    // A refused connection also ends the wait; only SO_ERROR tells it from an established one.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
      throw Error(QStringLiteral("connection refused"));
  }
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return s;
}

LinkSocket::Received LinkSocket::Receive(QByteArray& out, int max, int timeoutMs) {
  switch (frames::ReadOnce(fd_, out, max, timeoutMs)) {
    case frames::Got::Data:
      return Received::Data;
    case frames::Got::Closed:
      return Received::Closed;
    case frames::Got::TimedOut:
      return Received::TimedOut;
    case frames::Got::Failed:
      break;
  }
  return Received::Failed;
}

qint64 LinkSocket::SendSome(const char* data, qint64 size, int timeoutMs) {
  // One deadline covers all retries of this call, so repeated EINTR or EAGAIN cannot stretch the
  // time-out.
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    try {
      if (!WaitFor(fd_, POLLOUT, static_cast<int>(deadline.remainingTime()))) return -1;
    } catch (...) {
      return -1;
    }
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; MSG_DONTWAIT
    // takes what fits, since the blocking socket could otherwise wait past the deadline.
    const ssize_t n = ::send(fd_, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (deadline.hasExpired()) return -1;
  }
}

// The time-out applies to each SendSome, not to the whole: three partial sends at 1000 ms may take
// nearly 3 s. A count of 0 ends in false, which rules out an endless loop.
bool LinkSocket::SendAll(const QByteArray& data, int timeoutMs) {
  qint64 done = 0;
  while (done < data.size()) {
    const qint64 n = SendSome(data.constData() + done, data.size() - done, timeoutMs);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The descriptor stays open until the destructor, so its number cannot be reused while another
// thread still waits on it.
void LinkSocket::Shutdown() { ::shutdown(fd_, SHUT_RDWR); }
