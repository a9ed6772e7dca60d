#pragma once
// The TCP socket of the controller connection. One thread receives on it while the GUI
// thread sends, and a close from either side must release a waiting receive: that is the
// plain socket contract (concurrent send and receive, shutdown wakes a receiver), which
// QTcpSocket, tied to one thread, does not give.

#include <QByteArray>
#include <QString>
#include <memory>

class LinkSocket {
 public:
  ~LinkSocket();
  LinkSocket(const LinkSocket&) = delete;
  LinkSocket& operator=(const LinkSocket&) = delete;

  // An IPv4 connection with TCP no-delay. A host of digits and dots only is an address and
  // never goes to the name resolver. Throws Error on a bad host, a refusal or the time-out.
  static std::unique_ptr<LinkSocket> Connect(const QString& host, quint16 port, int timeoutMs);

  enum class Received { Data, Closed, TimedOut, Failed };
  // Waits up to timeoutMs for data and takes at most `max` bytes into `out`.
  Received Receive(QByteArray& out, int max, int timeoutMs);

  // One send call: the count of bytes the socket took (0 possible), or -1 on an error or
  // when the socket could not take anything within timeoutMs.
  qint64 SendSome(const char* data, qint64 size, int timeoutMs);
  // Sends all of it; false on an error or time-out.
  bool SendAll(const QByteArray& data, int timeoutMs);

  // Ends both directions; a receive waiting in another thread returns at once.
  void Shutdown();

  // The descriptor, for the one-pass receive functions of core/link/frames.h.
  int Descriptor() const { return fd_; }

 private:
  explicit LinkSocket(int fd) : fd_(fd) {}
  int fd_;
};
