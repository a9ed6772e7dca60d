/*
 * Replaces Qt's message handler for the guard's lifetime. The constructor prepares the failure
 * line and installs Guarded, which queues ordinary messages and turns a fatal one into that line
 * and an exit. The destructor restores the former handler and replays the queue in order. The
 * state is file-wide because a Qt handler is a plain function, so guards must not overlap.
 */
#include "gui/program/display_guard.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <mutex>
#include <vector>

#include "gui/platform/platform.h"

namespace {

struct Held {
  QtMsgType type;
  QByteArray category;
  QString text;
};

// Qt calls the handler on whichever thread logs, so the queue needs a lock.
std::mutex heldLock;
std::vector<Held> held;
QtMessageHandler previous = nullptr;
QString failureLine;

// The platform the command line or the environment names ("-platform" wins), without the
// options after ":"; empty for Qt's default.
QString NamedPlatform(int argc, char** argv) {
  QString name = qEnvironmentVariable("QT_QPA_PLATFORM");
  // Stops one short of the end, so a trailing "-platform" without a value is ignored; the last
  // complete pair wins.
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "-platform" || argument == "--platform") name = QString::fromLocal8Bit(argv[i + 1]);
  }
  return name.section(QLatin1Char(':'), 0, 0);
}

QString NoDisplayLine(const QString& platform) {
  if (!platform.isEmpty() && platform != QLatin1String("xcb"))
    return QStringLiteral("LumoKNX: the window system \"%1\" cannot be started").arg(platform);
  const QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("LumoKNX: no display to show the windows on (DISPLAY is not set)");
  return QStringLiteral("LumoKNX: the display \"%1\" cannot be opened").arg(display);
}

void Guarded(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", failureLine.toLocal8Bit().constData());
    // Must not return: Qt aborts once the handler comes back from a fatal message.
    platform::ExitNow(1);
  }
  const std::lock_guard<std::mutex> hold(heldLock);
  // The category is copied because the context's pointers need not outlive this call.
  held.push_back({type, QByteArray(context.category ? context.category : ""), text});
}

}  // namespace

DisplayGuard::DisplayGuard(int argc, char** argv) {
  // Set before the handler is installed, since Guarded reads it without the lock.
  failureLine = NoDisplayLine(NamedPlatform(argc, argv));
  previous = qInstallMessageHandler(Guarded);
}

DisplayGuard::~DisplayGuard() {
  qInstallMessageHandler(previous);
  std::vector<Held> messages;
  {
    const std::lock_guard<std::mutex> hold(heldLock);
    // Taking the queue out under the lock lets the replay below run without holding it.
    messages.swap(held);
  }
  for (const Held& m : messages) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
    if (previous)
      previous(m.type, context, m.text);
    else
      std::fprintf(stderr, "%s\n", qFormatLogMessage(m.type, context, m.text).toLocal8Bit().constData());
  }
}
