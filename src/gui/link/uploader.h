#pragma once
// The controller connection thread.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/link/frames.h"
#include "gui/link/link_socket.h"

// The controller connection (`UP`). Connect, Close from the Disconnect button and every send
// run on the GUI thread; the thread body only receives, decrypts and hands each message to
// the GUI thread, where Rcv applies them one at a time in the order of arrival.
class Uploader : public QThread {
  Q_OBJECT

 public:
  Uploader();
  ~Uploader() override;

  std::atomic<int> ACTIVE{1};
  int PORT = 17117;

  // A partial line longer than this is no message of ours: the link is closed.
  std::atomic<qint64> maxPending{frames::kLinkMaxPending};

  // Address of the current or last connection, as typed.
  std::optional<QString> IP() const;
  // Whether the link is up.
  bool Linked() const;
  // Received bytes of a line not yet complete.
  int PendingBytes() const;

  // For the monitor threads: the address of the open link, with that link into `link`; none
  // while the link is down.
  std::optional<QString> Follow(std::weak_ptr<LinkSocket>& link) const;
  // Whether `link` is still the open link.
  bool IsLink(const std::weak_ptr<LinkSocket>& link) const;

  // Makes an opened socket the link to `address`, as Connect does once connected.
  void Attach(const QString& address, std::shared_ptr<LinkSocket> socket);
  // Takes the link down quietly, only while `which` is still its socket (nullptr: whatever is
  // open); the socket taken, if any, for the caller to shut down or let go.
  std::shared_ptr<LinkSocket> Detach(const LinkSocket* which = nullptr);

  void Send(const QString& data);
  void SendBytes(const QByteArray& data);
  void Close();
  void Connect();
  void Rcv(const QByteArray& data);

 protected:
  void run() override;

 private:
  std::shared_ptr<LinkSocket> Current() const;
  // Closes the link only while `which` is still its socket (nullptr: whatever is open).
  void CloseIf(const LinkSocket* which);
  void Deliver(const QByteArray& plaintext);
  void Apply(const QByteArray& data);

  // Guards the three fields below; nobody holds it while waiting on the network.
  mutable std::mutex lock_;
  std::optional<QString> ip_;
  // The connected socket; empty exactly while the link is down.
  std::shared_ptr<LinkSocket> sock_;
  QByteArray buff_;

  // GUI thread only: messages waiting while another one is being applied.
  std::deque<QByteArray> inbox_;
  bool applying_ = false;
};
