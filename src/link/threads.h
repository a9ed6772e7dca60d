#pragma once
// The worker threads: the monitor drawer, the controller connection, the two monitor sockets
// and the probe of one address during a network scan. None of them touches a widget: work for
// the windows is handed to the GUI thread as a queued call.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

#include "link/find_device.h"
#include "link/on_gui_thread.h"
#include "link/screen.h"
#include "link/tcp_monitor.h"

class QTcpSocket;

// The controller connection (`UP`).
class Uploader : public QThread {
  Q_OBJECT

 public:
  Uploader();

  std::atomic<int> ACTIVE{1};
  std::optional<QString> IP;
  int PORT = 17117;
  // The open connection; none while disconnected. Written on the GUI thread, looked at by the
  // monitor threads.
  std::atomic<QTcpSocket*> sock{nullptr};
  QByteArray buff;

  void Send(const QString& data);
  void SendBytes(const QByteArray& data);
  void Close();
  void Connect();
  void Rcv(const QByteArray& data);

 protected:
  void run() override;
};
