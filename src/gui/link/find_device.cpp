#include "gui/link/find_device.h"

#include <QMutexLocker>
#include <QTcpSocket>

#include "core/base/state.h"

Find_Device::Find_Device(const QString& ip) : IP(ip) {}

void Find_Device::run() {
  {
    QTcpSocket socket;
    sock = &socket;
    socket.connectToHost(IP, static_cast<quint16>(kPort));
    if (socket.waitForConnected(kTimeoutMs)) {
      socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
      QMutexLocker guard(&LUMO_IP_LOCK);
      LUMO_IP.append(IP);
    }
    socket.abort();  // accepting is the whole test: nothing is sent or read
    sock = nullptr;
  }
  LowerScanCount();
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
