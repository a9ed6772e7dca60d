#include "gui/shell/update.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include "core/base/settings.h"
#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/port_rules.h"
#include "core/formats/text_codes.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/kit/message_box.h"
#include "gui/platform/platform.h"

namespace {

const QString kVersionPath = QStringLiteral("/software/LumoKNX_Setup.ver");
const QString kSetupPath = QStringLiteral("/software/LumoKNX_Setup.exe");
const QString kSetupFile = QStringLiteral("LumoKNX_Setup.exe");
const QString kDownloadError = QStringLiteral("Ошибка загрузки");

// A version text is a few characters; a larger answer is not one.
constexpr qint64 kMaxVersionBody = 64 * 1024;
constexpr int kVersionTimeoutMs = 2000;
// The setup file: time to the first answer, and the longest silence once data flows.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kSilenceTimeoutMs = 15000;

QNetworkRequest Request(const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return request;
}

// An HTTP error status only (the reply itself arrived), as opposed to a failed transfer.
bool StatusOnly(const QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const int e = reply->error();
  return status >= 400 && ((e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
                           e == QNetworkReply::ProtocolInvalidOperationError ||
                           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError));
}

bool TransferFailed(const QNetworkReply* reply) {
  return reply->error() != QNetworkReply::NoError && !StatusOnly(reply);
}

// Streams the body of the setup-file reply into the file, piece by piece, on a local event loop.
class Transfer {
 public:
  enum class Outcome { Done, LengthRefused, Failed };

  Transfer(QNetworkReply* reply, QSaveFile& file, std::function<void(qint64, qint64)> progress)
      : reply_(reply), file_(file), progress_(std::move(progress)) {}

  Outcome Run() {
    QObject::connect(reply_, &QNetworkReply::readyRead, &loop_, [this] {
      Alive();
      Pump();
    });
    QObject::connect(reply_, &QNetworkReply::finished, &loop_, [this] { Pump(); });
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, &loop_, [this] { Alive(); });
    QObject::connect(reply_, &QNetworkReply::downloadProgress, &loop_, [this] { Alive(); });
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, &loop_, [this] {
      timedOut_ = true;
      Pump();
    });
    quiet_.start(kConnectTimeoutMs);
    Pump();
    if (!done_) loop_.exec();
    // The loop ended from outside (the application quitting): the transfer did not complete.
    if (!done_) Fail(QStringLiteral("download of the setup file interrupted"));
    quiet_.stop();
    QObject::disconnect(reply_, nullptr, &loop_, nullptr);
    if (!reply_->isFinished()) reply_->abort();
    return outcome_;
  }

  const QString& error() const { return error_; }

 private:
  void Alive() {
    if (!done_) quiet_.start(kSilenceTimeoutMs);
  }

  // Signals can arrive again while a piece is shown (pending events run then): the work is
  // never re-entered, only repeated.
  void Pump() {
    if (busy_) {
      again_ = true;
      return;
    }
    busy_ = true;
    do {
      again_ = false;
      Step();
    } while (again_ && !done_);
    busy_ = false;
    if (done_) loop_.quit();
  }

  void Step() {
    if (done_) return;
    if (timedOut_) return Fail(QStringLiteral("the update server stopped answering"));
    if (reply_->isFinished() && TransferFailed(reply_)) return Fail(reply_->errorString());
    if (!lengthChecked_) {
      // The final reply's headers are in once its body starts or it has ended.
      if (!reply_->isFinished() && reply_->bytesAvailable() == 0) return;
      CheckLength();
      if (done_) return;
    }
    // Drain the reply (reading it is what lets it fetch more) and pass the body on in whole pieces.
    pending_ += reply_->readAll();
    while (pending_.size() >= update::kPiece || (reply_->isFinished() && !pending_.isEmpty())) {
      // A transfer that broke off ends here: what is left of it never makes a piece.
      if (reply_->isFinished() && TransferFailed(reply_)) return Fail(reply_->errorString());
      const QByteArray piece = pending_.left(static_cast<int>(update::kPiece));
      pending_.remove(0, piece.size());
      received_ += piece.size();
      if (file_.write(piece) != piece.size())
        return Fail(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
      progress_(received_, declared_);
      if (timedOut_) return Fail(QStringLiteral("the update server stopped answering"));
      pending_ += reply_->readAll();
    }
    if (!reply_->isFinished()) return;
    if (TransferFailed(reply_)) return Fail(reply_->errorString());
    if (reply_->bytesAvailable() > 0 || !pending_.isEmpty()) {
      again_ = true;
      return;
    }
    Finish(Outcome::Done);
  }

  void CheckLength() {
    lengthChecked_ = true;
    if (!reply_->hasRawHeader("Content-Length")) return Refuse();
    const QString value = QString::fromLatin1(reply_->rawHeader("Content-Length")).trimmed();
    const std::optional<qint64> number = WholeNumber(value);
    if (!number) return Fail(QStringLiteral("content-length of the setup file is not a whole number: %1").arg(value));
    if (*number < update::kMinSetupLength) return Refuse();
    declared_ = *number;
  }

  void Refuse() {
    Finish(Outcome::LengthRefused);
    reply_->abort();
  }

  void Fail(const QString& error) {
    error_ = error;
    Finish(Outcome::Failed);
  }

  void Finish(Outcome outcome) {
    if (done_) return;
    outcome_ = outcome;
    done_ = true;
    quiet_.stop();
  }

  QNetworkReply* reply_;
  QSaveFile& file_;
  std::function<void(qint64, qint64)> progress_;
  QEventLoop loop_;
  QTimer quiet_;
  bool busy_ = false;
  bool again_ = false;
  bool done_ = false;
  bool timedOut_ = false;
  bool lengthChecked_ = false;
  qint64 received_ = 0;
  qint64 declared_ = 0;
  QByteArray pending_;  // less than one piece, between arrivals
  Outcome outcome_ = Outcome::Failed;
  QString error_;
};

}  // namespace

namespace update {

QUrl ServerUrl(const QString& path) { return ServerUrlFor(settings::Value(QStringLiteral("UpdateServer")), path); }

QUrl ServerUrlFor(const QString& setting, const QString& path) {
  const QString address = setting.trimmed();
  if (address.isEmpty()) return {};
  // The setting names a host and maybe a port, nothing else.
  static const QRegularExpression hostPort(QStringLiteral("\\A[A-Za-z0-9.\\-]+(:[0-9]{1,5})?\\z"));
  if (!hostPort.match(address).hasMatch()) return {};
  QUrl url(QStringLiteral("http://") + address + path, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.port() > 65535) return {};
  return url;
}

QString SetupFilePath() { return AppDataPath() + QLatin1Char('/') + kSetupFile; }

QString SetupFileRegistryName() {
  QString base = AppDataPath();
  const QString own = QStringLiteral("/LumoKNX");
  if (base.endsWith(own)) base.chop(own.size());
  return base + QStringLiteral("\\LumoKNX\\") + kSetupFile;
}

QStringList RegistryCommand() {
  return {QStringLiteral("REG"),
          QStringLiteral("ADD"),
          QStringLiteral("HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"),
          QStringLiteral("/V"),
          SetupFileRegistryName(),
          QStringLiteral("/T"),
          QStringLiteral("REG_SZ"),
          QStringLiteral("/D"),
          QStringLiteral("~HIGHDPIAWARE"),
          QStringLiteral("/F")};
}

std::optional<double> VersionNumber(const QString& text) {
  static const QRegularExpression decimal(QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok) return std::nullopt;  // beyond the range of a double: no version we could offer
  return value;
}

std::optional<QString> FetchVersion() {
  const QUrl url = ServerUrl(kVersionPath);
  if (!url.isValid()) return std::nullopt;
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(Request(url));
  QByteArray body;
  bool failed = false;
  QEventLoop loop;
  QTimer quiet;
  quiet.setSingleShot(true);
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    quiet.start(kVersionTimeoutMs);
    body += reply->readAll();
    if (body.size() > kMaxVersionBody) {
      failed = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] { quiet.start(kVersionTimeoutMs); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
    failed = true;
    reply->abort();
  });
  quiet.start(kVersionTimeoutMs);
  if (!reply->isFinished()) loop.exec();
  quiet.stop();
  QObject::disconnect(reply, nullptr, &loop, nullptr);
  if (!reply->isFinished()) {
    failed = true;
    reply->abort();
  }
  if (failed || reply->error() != QNetworkReply::NoError) return std::nullopt;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status < 200 || status > 299) return std::nullopt;
  body += reply->readAll();
  if (body.size() > kMaxVersionBody) return std::nullopt;
  return StrictUtf8(body);
}

void RunUpdateCheck(const std::function<void()>& beforeQuestion) {
  std::optional<QString> ver;
  // The version request fails silently: no server, no answer, nothing usable in it.
  try {
    ver = FetchVersion();
    if (!ver) return;
    const std::optional<double> offered = VersionNumber(*ver);
    const std::optional<double> own = VersionNumber(VER);
    if (!offered || !own || !(*offered > *own)) return;
  } catch (...) {
    return;
  }
  try {
    if (beforeQuestion) beforeQuestion();
    // Without a signature check no downloaded setup file could ever be started: the newer
    // version is named, and nothing is offered for download.
    if (!platform::Current().CanVerifySignatures()) {
      Message notice;
      notice.title = QStringLiteral("Обновление");
      notice.text = QStringLiteral("Доступна новая версия ") + *ver;
      notice.styleSheet = QStringLiteral("font-size: 13px;");
      ShowMessage(notice);
      return;
    }
    Message question;
    question.title = QStringLiteral("Обновление");
    question.text = QStringLiteral("Загрузить версию ") + *ver + QStringLiteral("?");
    question.styleSheet = QStringLiteral("font-size: 13px;");
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    if (ShowMessage(question) != QMessageBox::Yes) return;
    if (!dl) throw Error(QStringLiteral("the download window does not exist yet"));
    dl->Init(*ver);
  } catch (...) {
    WriteTrace();
  }
}

}  // namespace update

Dl::Dl() {
  setupUi(this);
  SetWindowIcon(this);
  connect(W<QAbstractButton>(this, "Close"), &QAbstractButton::clicked, this, &Dl::Close_clicked);
}

void Dl::Close_clicked() { close(); }

void Dl::Init(const QString& ver) {
  QLabel* label = W<QLabel>(this, "label");
  show();
  QDir().mkdir(AppDataPath());
  const QString path = update::SetupFilePath();
  const QUrl url = update::ServerUrl(kSetupPath);
  if (!url.isValid()) throw Error(QStringLiteral("no update server is set"));

  // Written beside its place and moved there only when complete: a broken download never
  // leaves a half setup file behind.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw Error(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
  WriteLine(QStringLiteral("Downloading %1").arg(path));

  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(Request(url));
  // Back-pressure: the body waits in the socket rather than in memory.
  reply->setReadBufferSize(update::kPiece);
  Transfer transfer(reply, file, [&](qint64 received, qint64 declared) {
    const qint64 percent = static_cast<qint64>(100.0 * static_cast<double>(received) / static_cast<double>(declared));
    label->setText(QStringLiteral("Загружаю LumoKNX Ver.") + ver + QStringLiteral(" ") + QString::number(percent) +
                   QStringLiteral("%"));
    QCoreApplication::processEvents();
  });
  switch (transfer.Run()) {
    case Transfer::Outcome::LengthRefused:
      file.cancelWriting();
      label->setText(kDownloadError);
      return;
    case Transfer::Outcome::Failed:
      file.cancelWriting();
      throw Error(QStringLiteral("download of %1 failed: %2").arg(url.toString(), transfer.error()));
    case Transfer::Outcome::Done:
      break;
  }
  if (!file.commit()) throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

  // Only a setup file signed by the configured publisher is ever started.
  const QString publisher = settings::Value(QStringLiteral("Publisher")).trimmed();
  if (publisher.isEmpty() || !platform::Current().VerifySignature(path, publisher)) {
    label->setText(kDownloadError);
    return;
  }
  platform::Current().RegistryAdd(update::RegistryCommand());
  QThread::msleep(100);
  if (!platform::Current().OpenWithAssociatedProgram(path)) throw Error(QStringLiteral("cannot start %1").arg(path));
  platform::Current().ExitNow(0);
}
