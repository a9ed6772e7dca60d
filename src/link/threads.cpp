#include "link/threads.h"

#include <QListWidget>
#include <QMutexLocker>
#include <QTcpSocket>

#include "link/controls.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/state.h"
#include "shell/trace.h"

namespace {
// Takes the newest waiting line of a monitor buffer, if any.
std::optional<QString> TakeLine(QStringList& buffer, QMutex& lock) {
  QMutexLocker guard(&lock);
  if (buffer.isEmpty()) return std::nullopt;
  return buffer.takeLast();
}

// A queued call that fails must not unwind through the event loop.
template <class F>
void Guarded(F step) {
  try {
    step();
  } catch (...) {
    WriteTrace();
  }
}
}  // namespace

Screen::Screen() = default;

void Screen::run() {
  while (ACTIVE) {
    msleep(50);
    OnGuiThread([this] { Draw(); });
  }
}

void Screen::Draw() {
  try {
    if (!window) return;
    bool knxLine = true;
    std::optional<QString> line = TakeLine(KNX_BUFF, KNX_BUFF_LOCK);
    if (!line) {
      knxLine = false;
      line = TakeLine(LUMO_BUFF, LUMO_BUFF_LOCK);
    }
    if (!line) return;
    W<QListWidget>(window, knxLine ? "KNX_Tcp" : "LUMO_Tcp")->addItem(*line);
    (knxLine ? KNX : LUMO) = true;
  } catch (...) {
    // A drawing step that cannot draw simply waits for the next tick.
  }
}

Uploader::Uploader() = default;

void Uploader::run() {
  while (ACTIVE) msleep(100);  // idle until a connection exists
  OnGuiThread([this] { Guarded([this] { Close(); }); });
}

// Message framing and the exchange with the controller come with the controller link; without
// a connection there is nothing to send.
void Uploader::Send(const QString&) {}

void Uploader::SendBytes(const QByteArray&) {}

void Uploader::Close() {
  if (QTcpSocket* s = sock.exchange(nullptr)) {
    try {
      s->abort();
    } catch (...) {
      WriteTrace();
    }
    s->deleteLater();
    State(QStringLiteral("Отключен"));
  }
  Key_Disable();
}

void Uploader::Connect() {
  SEL_FIRST = QStringLiteral("cn");
  // Until the controller link exists every attempt ends as a failed one.
  Close();
  State(QStringLiteral("Ошибка подключения"));
  Key_Disable();
}

void Uploader::Rcv(const QByteArray&) {}

TCP_Knx::TCP_Knx() = default;

void TCP_Knx::run() {
  while (ACTIVE) msleep(100);  // idle while the controller connection is closed
  Close();
}

void TCP_Knx::Send(const QString&) {}

void TCP_Knx::Close() {
  if (QTcpSocket* s = sock.exchange(nullptr)) s->deleteLater();
}

TCP_Lumo::TCP_Lumo() = default;

void TCP_Lumo::run() {
  while (ACTIVE) msleep(100);
  Close();
}

void TCP_Lumo::Close() {
  if (QTcpSocket* s = sock.exchange(nullptr)) s->deleteLater();
}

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
