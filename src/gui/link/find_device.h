#pragma once
// The network scan: one probe per host address of the PC's /24 network.

#include <QString>
#include <QStringList>
#include <QThread>
#include <mutex>

class QTcpSocket;

// Probes one address for a controller: a connection on port 17117 within 3 s adds the address
// to LUMO_IP. Runs once; lowers SCAN at its end.
class Find_Device : public QThread {
  Q_OBJECT

 public:
  explicit Find_Device(const QString& ip);
  ~Find_Device() override;

  QString IP;
  QTcpSocket* sock = nullptr;  // used by the probe's own thread only

  static constexpr int kPort = 17117;
  static constexpr int kTimeoutMs = 3000;

  // Whether the attempt has ended and the probe touches nothing of its own any more.
  bool Ended() const;

 protected:
  void run() override;

 private:
  mutable std::mutex end_;
  bool ended_ = false;  // guarded by end_
};

// Lowers SCAN by one while it is above zero, in one step against concurrent probes.
void LowerScanCount();

// The 255 addresses a scan probes: hosts 1 to 255 of the first three parts, in that order.
QStringList ScanAddresses(const QStringList& ownParts);
// The addresses the last scan made probes for, in creation order (GUI thread).
QStringList LastScanAddresses();
