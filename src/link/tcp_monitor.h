#pragma once
// The two monitor sockets of the controller: KNX telegrams and controller events.

#include <QString>
#include <QThread>
#include <atomic>

class QTcpSocket;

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
