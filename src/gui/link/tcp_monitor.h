#pragma once
// The two monitor sockets of the controller: KNX telegrams (port 17103, UTF-8) and controller
// events (port 17104, cp1251). Each follows the controller connection: it connects to the
// same address while that link is up and closes when it goes down. Received lines go to the
// monitor's waiting lines; the monitor list is emptied through the clear request at each
// connect. No widget is touched here.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/link/frames.h"
#include "core/link/monitor_text.h"
#include "gui/link/link_socket.h"

class MonitorBuffer;

class MonitorSocket : public QThread {
  Q_OBJECT

 public:
  ~MonitorSocket() override;

  std::atomic<int> ACTIVE{1};
  const int PORT;
  // The line not yet complete; the monitor's own thread only.
  frames::MonitorPending buff;

  // Whether the monitor is connected.
  bool Connected() const;
  // Sends one command line ("START"...); nothing while not connected. A failed write shuts the
  // socket down, so that the waiting receive fails and the thread closes the connection.
  void Send(const QString& data);
  // Ends the connection and drops the waiting lines; the monitor list keeps what it shows.
  void Close();

  // More characters than this in a line not yet complete end the connection.
  static constexpr qint64 kMaxPendingChars = frames::kMonitorMaxPendingChars;

 protected:
  MonitorSocket(int port, MonitorEncoding encoding, MonitorBuffer& buffer, int pauseBeforeMs);
  void run() override;

 private:
  bool Linked(bool connected) const;
  void Open();
  void ReceiveOnce();

  const MonitorEncoding encoding_;
  MonitorBuffer& buffer_;
  const int pauseBeforeMs_;
  // The connected socket; set exactly while the monitor is connected. Guarded by `lock_`,
  // which nobody holds while connecting or receiving.
  std::shared_ptr<LinkSocket> sock_;
  mutable std::mutex lock_;
  // The controller link this monitor was opened for; the monitor's own thread only.
  std::weak_ptr<LinkSocket> link_;
};

// The KNX monitor socket (`TCP_KNX`).
class TCP_Knx : public MonitorSocket {
 public:
  TCP_Knx();
};

// The controller-event monitor socket (`TCP_LUMO`).
class TCP_Lumo : public MonitorSocket {
 public:
  TCP_Lumo();
};
