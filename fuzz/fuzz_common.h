#pragma once
// Shared by the fuzz targets: the fixed token key the seeds are made with, an in-memory file for
// the readers that take a path, and a socket pair for the receive functions.

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The key of the seed tokens (fuzz/make_seeds.py has the same one).
inline const char kTokenKey[] = "bHVtby1mdXp6LWtleS1mb3Itc2VlZHMtb25seS0wMDA=";

inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

// A file in memory, named by its /proc path, for readers that open a path.
class MemoryFile {
 public:
  explicit MemoryFile(const QByteArray& bytes) : fd_(::memfd_create("fuzz", MFD_CLOEXEC)) {
    if (fd_ >= 0 && !bytes.isEmpty()) {
      const ssize_t n = ::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size()));
      (void)n;
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

 private:
  int fd_;
};

struct SocketPair {
  int near = -1, far = -1;
  SocketPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      near = fds[0];
      far = fds[1];
    }
  }
  ~SocketPair() {
    if (near >= 0) ::close(near);
    if (far >= 0) ::close(far);
  }
  // The bytes written in pieces; `each` runs after every piece (the receive side) and says
  // whether to go on: once the receiver has ended the connection nobody reads, and a further
  // write would wait for ever on a full socket.
  template <typename Each>
  void Feed(const QByteArray& bytes, int piece, Each each) const {
    for (int at = 0; at < bytes.size(); at += piece) {
      const int n = std::min(piece, bytes.size() - at);
      if (::write(far, bytes.constData() + at, static_cast<size_t>(n)) != n) return;
      if (!each()) return;
    }
  }
};

}  // namespace fuzz
