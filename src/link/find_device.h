#pragma once
// The probe of one address during a network scan.

#include <QString>
#include <QThread>

class QTcpSocket;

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
