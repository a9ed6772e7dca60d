/*
 * Implements the platform services for Linux behind the Services interface, together with the
 * program's paths and its immediate exit. Callers reach the services through Current(), which
 * returns whatever Install() set, or else a single LinuxServices built on first use. The folder
 * functions build on the running executable's path or on the user's configuration folder. Both
 * ExitNow forms end in the same free function.
 */
#include "gui/platform/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QUrl>
#include <QWidget>

#include <unistd.h>
#include <cstdio>

namespace platform {
namespace {

class LinuxServices final : public Services {
 public:
  bool RestartSelf(const QString& executable, const QStringList& arguments) override {
    QProcess child;
    child.setProgram(executable);
    child.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // WorkOutScale sets these in this process's environment. A child inheriting them would measure
    // a screen already scaled, and it rewrites the second variable only for scales below 1, so an
    // old value would linger.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    child.setProcessEnvironment(env);
    return child.startDetached();
  }

  bool OpenWithAssociatedProgram(const QString& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }

  void RegistryAdd(const QStringList& arguments) override { recorded_.append(arguments.join(QChar(0x1f))); }

  bool VerifySignature(const QString&, const QString&) override {
    // No code-signature service on Linux: nothing downloaded is ever trusted to run.
    return false;
  }
  bool CanVerifySignatures() override { return false; }

  QPoint PointerPos() override { return QCursor::pos(); }
  void MovePointer(const QPoint& global) override { QCursor::setPos(global); }

  bool ClickOwnWidget(QWidget* target, const QPoint& global) override {
    if (!target) return false;
    QWidget* hit = QApplication::widgetAt(global);
    // The topmost widget at the point must be the target or one of its descendants; if another
    // widget covers it, nothing is clicked.
    if (!hit || (hit != target && !target->isAncestorOf(hit))) return false;
    const QPoint local = hit->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last button argument is the state after the event: the left button is released, so none
    // remains held.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    QApplication::sendEvent(hit, &release);
    return true;
  }

  QString OwnIPv4() override {
    // An override for hand testing and demos: never probe a real network by accident.
    const QByteArray forced = qgetenv("LUMO_OWN_IP");
    if (!forced.isEmpty()) return QString::fromLatin1(forced);
    // A connected UDP socket learns the outgoing address without sending anything.
    QUdpSocket socket;
    socket.connectToHost(QHostAddress(QStringLiteral("10.255.255.255")), 1);
    // With no route the result is empty, after a wait of at most one second.
    if (!socket.waitForConnected(1000)) return {};
    const QHostAddress local = socket.localAddress();
    return local.protocol() == QAbstractSocket::IPv4Protocol ? local.toString() : QString();
  }

 private:
  QStringList recorded_;
};

LinuxServices& Linux() {
  static LinuxServices services;
  return services;
}

Services* installed = nullptr;

}  // namespace

// The qualification matters: an unqualified ExitNow here would find this member and recurse.
void Services::ExitNow(int code) { platform::ExitNow(code); }

Services& Current() { return installed ? *installed : Linux(); }
// The pointer is not owned and must outlive its use; null brings back the Linux services.
void Install(Services* services) { installed = services; }

QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// Ends in a slash so that file names can be appended directly; AppDataFolder() has none.
QString ProgramFolder() { return QFileInfo(ExecutablePath()).absolutePath() + QStringLiteral("/"); }

QString AppDataFolder() {
  QString base = QString::fromLocal8Bit(qgetenv("APPDATA"));
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/LumoKNX");
}

void ExitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // _exit skips static destructors and exit handlers and flushes no stdio buffers, hence the two
  // flushes before it.
  _exit(code);
}

}  // namespace platform
