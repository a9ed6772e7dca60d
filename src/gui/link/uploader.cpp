#include "gui/link/uploader.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <utility>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "core/link/frames.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/kit/on_gui_thread.h"
#include "gui/main/controls.h"
#include "gui/main/link_calls.h"
#include "gui/main/main_window.h"

namespace {
constexpr int kTimeoutMs = 2000;
// The receive wait is shorter than the socket time-out so that the stop flag is seen soon.
constexpr int kReceiveWaitMs = 250;

QByteArray Framed(const QByteArray& plaintext) {
  if (!FAR) throw Error(QStringLiteral("token cipher not made"));
  return FAR->encrypt(plaintext) + '\n';
}

void RememberAddress(const QString& ip) {
  QSaveFile file(AppDataPath() + QStringLiteral("/Controller_IP"));
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(ip.toUtf8());
  file.commit();
}
}  // namespace

Uploader::Uploader() = default;

// The thread's last touch of the link comes before the link goes, also for ThreadSanitizer,
// which does not see QThread's own finish and wait.
Uploader::~Uploader() { std::lock_guard<std::mutex> guard(lock_); }

std::shared_ptr<LinkSocket> Uploader::Current() const {
  std::lock_guard<std::mutex> guard(lock_);
  return sock_;
}

bool Uploader::Linked() const { return Current() != nullptr; }

std::optional<QString> Uploader::IP() const {
  std::lock_guard<std::mutex> guard(lock_);
  return ip_;
}

int Uploader::PendingBytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return buff_.size();
}

std::optional<QString> Uploader::Follow(std::weak_ptr<LinkSocket>& link) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!sock_) return std::nullopt;
  link = sock_;
  return ip_;
}

bool Uploader::IsLink(const std::weak_ptr<LinkSocket>& link) const {
  std::lock_guard<std::mutex> guard(lock_);
  return sock_ && !link.owner_before(sock_) && !sock_.owner_before(link);
}

void Uploader::Attach(const QString& address, std::shared_ptr<LinkSocket> socket) {
  std::lock_guard<std::mutex> guard(lock_);
  ip_ = address;
  sock_ = std::move(socket);
  buff_.clear();
}

std::shared_ptr<LinkSocket> Uploader::Detach(const LinkSocket* which) {
  std::lock_guard<std::mutex> guard(lock_);
  if (which && sock_.get() != which) return nullptr;
  return std::exchange(sock_, nullptr);
}

void Uploader::run() {
  while (ACTIVE) {
    const std::shared_ptr<LinkSocket> s = Current();
    if (!s) {
      msleep(100);
      continue;
    }
    QByteArray chunk;
    const LinkSocket::Received got = s->Receive(chunk, frames::kLinkReceiveMax, kReceiveWaitMs);
    if (got == LinkSocket::Received::TimedOut) continue;  // a silent controller keeps the link
    if (got != LinkSocket::Received::Data) {
      CloseIf(s.get());
      continue;
    }
    // Every complete line is a message, wherever the chunks happen to end.
    frames::LinkPass pass;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (sock_ != s) continue;  // replaced or closed meanwhile: these bytes are stale
      frames::TakeLinkLines(buff_, chunk, maxPending, pass);
    }
    for (const QByteArray& line : pass.lines) {
      QByteArray plaintext;
      try {
        if (!FAR) throw Error(QStringLiteral("token cipher not made"));
        plaintext = FAR->decrypt(line);
      } catch (...) {
        // Not one of our tokens: the rest of the batch is dropped with the link.
        CloseIf(s.get());
        break;
      }
      Deliver(plaintext);
    }
    if (pass.overflow && Current() == s) {
      CloseIf(s.get());
      State(QStringLiteral("Ошибка подключения"));
    }
  }
  Close();
}

void Uploader::Deliver(const QByteArray& plaintext) {
  OnGuiThread(this, [this, plaintext] {
    inbox_.push_back(plaintext);
    // Rcv lets pending events run; a message arriving then waits for the one in hand.
    if (applying_) return;
    applying_ = true;
    while (!inbox_.empty()) {
      const QByteArray next = inbox_.front();
      inbox_.pop_front();
      Rcv(next);
    }
    applying_ = false;
  });
}

void Uploader::Send(const QString& data) {
  const std::shared_ptr<LinkSocket> s = Current();
  if (!s) return;
  try {
    if (s->SendAll(Framed(data.toUtf8()), kTimeoutMs)) return;
  } catch (...) {
  }
  CloseIf(s.get());
}

void Uploader::SendBytes(const QByteArray& data) {
  const std::shared_ptr<LinkSocket> s = Current();
  if (!s) return;
  try {
    const QByteArray out = Framed(data);
    qint64 done = 0;
    while (done < out.size()) {
      const qint64 n = s->SendSome(out.constData() + done, out.size() - done, kTimeoutMs);
      if (n < 0) throw Error(QStringLiteral("send failed"));
      if (n == 0) {
        CloseIf(s.get());
        return;
      }
      done += n;
      msleep(10);
    }
  } catch (...) {
    WriteTrace();
    CloseIf(s.get());
  }
}

void Uploader::Close() { CloseIf(nullptr); }

void Uploader::CloseIf(const LinkSocket* which) {
  const std::shared_ptr<LinkSocket> s = Detach(which);
  if (which && !s) return;  // replaced meanwhile: the new link stays
  // Wakes a receive waiting in the connection thread; the socket goes with the last user.
  if (s) s->Shutdown();
  try {
    if (s) State(QStringLiteral("Отключен"));
  } catch (...) {
    WriteTrace();
  }
  Key_Disable();
}

void Uploader::Connect() {
  try {
    SEL_FIRST = QStringLiteral("cn");
    if (!window) throw Error(QStringLiteral("no main window yet"));
    const QString address = W<QLineEdit>(window, "CNTRL_IP")->text();
    if (address.split(QLatin1Char('.')).size() != 4) return;

    std::shared_ptr<LinkSocket> old;
    {
      std::lock_guard<std::mutex> guard(lock_);
      old = std::exchange(sock_, nullptr);
      buff_.clear();
      ip_ = address;
    }
    if (old) old->Shutdown();  // a reconnect: no "Отключен", the controls stay

    State(QStringLiteral("Подключаюсь..."));
    std::unique_ptr<LinkSocket> opened;
    try {
      msleep(100);
      msleep(100);
      opened = LinkSocket::Connect(address, static_cast<quint16>(PORT), kTimeoutMs);
    } catch (...) {
      State(QStringLiteral("Ошибка подключения"));
      Key_Disable();
      return;
    }
    Attach(address, std::move(opened));
    Key_Enable();
    RememberAddress(address);
  } catch (...) {
    WriteTrace();
  }
}

void WireLinkButtons(QWidget* window) {
  if (!UP) return;
  QObject::connect(W<QPushButton>(window, "Connect"), &QPushButton::clicked, UP, [] { UP->Connect(); });
  QObject::connect(W<QPushButton>(window, "Disconnect"), &QPushButton::clicked, UP, [] { UP->Close(); });
}
