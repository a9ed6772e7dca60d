#pragma once
// The worker threads: the monitor drawer, the controller connection, the two monitor sockets
// and the probe of one address during a network scan. None of them touches a widget: work for
// the windows is handed to the GUI thread as a queued call.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

#include "gui/link/find_device.h"
#include "gui/link/on_gui_thread.h"
#include "gui/link/screen.h"
#include "gui/link/tcp_monitor.h"

#include <QMutex>
#include <deque>
#include <memory>

#include "gui/link/link_socket.h"

// The controller connection (`UP`). Connect, Close from the Disconnect button and every send
// run on the GUI thread; the thread body only receives, decrypts and hands each message to
// the GUI thread, where Rcv applies them one at a time in the order of arrival.
class Uploader : public QThread {
  Q_OBJECT

 public:
  Uploader();

  std::atomic<int> ACTIVE{1};
  // Address of the current or last connection, as typed; guarded by `lock`.
  std::optional<QString> IP;
  int PORT = 17117;
  // The connected socket; empty exactly while the link is down. Guarded by `lock`, which
  // nobody holds while waiting on the network.
  std::shared_ptr<LinkSocket> sock;
  // Received bytes of a line not yet complete; guarded by `lock`.
  QByteArray buff;
  mutable QMutex lock;

  // A partial line longer than this is no message of ours: the link is closed.
  qint64 maxPending = 256LL * 1024 * 1024;

  // For the monitor threads: whether the link is up, and the address to follow.
  bool Linked() const;
  std::optional<QString> Address() const;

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

  // GUI thread only: messages waiting while another one is being applied.
  std::deque<QByteArray> inbox_;
  bool applying_ = false;
};
