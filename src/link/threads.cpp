#include "link/threads.h"

#include <QTcpSocket>

#include "link/controls.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/state.h"
#include "shell/trace.h"

namespace {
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
