#include "link/find_device.h"

#include <QMutexLocker>
#include <QTcpSocket>

#include "shell/state.h"

Find_Device::Find_Device(const QString& ip) : IP(ip) {}

void Find_Device::run() {
  {
    QTcpSocket socket;
    sock = &socket;
    socket.connectToHost(IP, 17117);
    if (socket.waitForConnected(3000)) {
      socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
      QMutexLocker guard(&LUMO_IP_LOCK);
      LUMO_IP.append(IP);
    }
    socket.abort();
    sock = nullptr;
  }
  // Lower the counter only while it is above zero, also against a concurrent probe.
  int left = SCAN.load();
  while (left > 0 && !SCAN.compare_exchange_weak(left, left - 1)) {
  }
}
