#pragma once
// The worker threads: the monitor drawer, the controller connection, the two monitor sockets
// and the probe of one address during a network scan. None of them touches a widget: work for
// the windows is handed to the GUI thread as a queued call.

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <optional>
#include <utility>

class QTcpSocket;

// Hands `step` to the GUI thread; it runs there once the event loop gets to it.
template <class F>
void OnGuiThread(F step) {
  if (QCoreApplication* a = QCoreApplication::instance())
    QMetaObject::invokeMethod(a, std::move(step), Qt::QueuedConnection);
}

// The monitor drawer (`SCR`): every 50 ms one drawing step on the GUI thread.
class Screen : public QThread {
  Q_OBJECT

 public:
  Screen();

  std::atomic<int> ACTIVE{1};
  // A line went into the KNX or controller-event list and awaits trimming and scrolling.
  bool KNX = false;
  bool LUMO = false;

  // One drawing step; GUI thread only. Finds no main window: does nothing.
  void Draw();

 protected:
  void run() override;
};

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

// The KNX monitor socket (`TCP_KNX`).
class TCP_Knx : public QThread {
  Q_OBJECT

 public:
  TCP_Knx();

  std::atomic<int> ACTIVE{1};
  int PORT = 17103;
  std::atomic<QTcpSocket*> sock{nullptr};
  QString buff;

  void Send(const QString& data);
  void Close();

 protected:
  void run() override;
};

// The controller-event monitor socket (`TCP_LUMO`).
class TCP_Lumo : public QThread {
  Q_OBJECT

 public:
  TCP_Lumo();

  std::atomic<int> ACTIVE{1};
  int PORT = 17104;
  std::atomic<QTcpSocket*> sock{nullptr};
  QString buff;

  void Close();

 protected:
  void run() override;
};

// Probes one address for a controller: a connection on port 17117 within 3 s adds the address
// to LUMO_IP. Runs once; lowers SCAN at its end.
class Find_Device : public QThread {
  Q_OBJECT

 public:
  explicit Find_Device(const QString& ip);

  QString IP;
  QTcpSocket* sock = nullptr;  // used by the probe's own thread only

 protected:
  void run() override;
};
