#include "gui/link/find_device.h"

#include <QTcpSocket>

#include "core/base/state.h"

Find_Device::Find_Device(const QString& ip) : IP(ip) {}

// The attempt's end comes before the probe goes, also for ThreadSanitizer, which does not see
// QThread's own finish and wait.
Find_Device::~Find_Device() { std::lock_guard<std::mutex> guard(end_); }

void Find_Device::run() {
  {
    QTcpSocket socket;
    sock = &socket;
    socket.connectToHost(IP, static_cast<quint16>(kPort));
    if (socket.waitForConnected(kTimeoutMs)) {
      socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
      LUMO_IP.Append(IP);
    }
    socket.abort();  // accepting is the whole test: nothing is sent or read
    sock = nullptr;
  }
  LowerScanCount();
  std::lock_guard<std::mutex> guard(end_);
  ended_ = true;
}

bool Find_Device::Ended() const {
  std::lock_guard<std::mutex> guard(end_);
  return ended_;
}

void LowerScanCount() {
  int left = SCAN.load();
  while (left > 0 && !SCAN.compare_exchange_weak(left, left - 1)) {
  }
}

QStringList ScanAddresses(const QStringList& ownParts) {
  QString base;
  for (int i = 0; i < 3; ++i) base += ownParts.value(i) + QLatin1Char('.');
  QStringList addresses;
  for (int n = 1; n <= 255; ++n) addresses.append(base + QString::number(n));
  return addresses;
}
