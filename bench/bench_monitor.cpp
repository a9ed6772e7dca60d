// The KNX monitor under a busy bus: the stand-in controller (tests/peers/monitor_peer.py)
// streams 1,000 numbered lines a second for 10 s over loopback into the real monitor socket,
// drawer and main window. Reports lines shown, lines lost, lines out of order and the longest
// stall of the GUI thread (the largest gap between ticks of a 5 ms timer).
//
// Run from the build folder: bench/bench_monitor (the source folder is found beside the build
// folder, or named by LUMO_TEST_SOURCE).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "core/base/state.h"
#include "core/link/monitor_buffer.h"
#include "gui/kit/appearance.h"
#include "gui/kit/designer.h"
#include "gui/kit/instances.h"
#include "gui/link/link_socket.h"
#include "gui/link/screen.h"
#include "gui/link/tcp_monitor.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"
#include "gui/shell/scale.h"

namespace {

const QString kHost = QStringLiteral("127.61.6.1");

QString SourceFolder() {
  const QByteArray env = qgetenv("LUMO_TEST_SOURCE");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
}

// Runs events until `done` holds or the time is up.
template <class F>
bool RunUntil(F done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

class PeerProcess {
 public:
  PeerProcess() {
    process_.start(QStringLiteral("/usr/bin/python3"), {SourceFolder() + QStringLiteral("/tests/peers/monitor_peer.py"),
                                                        QStringLiteral("--host"), kHost, QStringLiteral("--link")});
    process_.waitForStarted(10000);
  }
  ~PeerProcess() {
    process_.write("{\"quit\": true}\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }
  bool Seen(const QString& event) {
    out_ += process_.readAllStandardOutput();
    return out_.contains(event.toUtf8() + '\n');
  }
  void Command(const QByteArray& json) { process_.write(json + '\n'); }

 private:
  QProcess process_;
  QByteArray out_;
};

void BM_KnxMonitorBusyBus(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = 10;
  for (auto _ : state) {
    PeerProcess peer;
    if (!RunUntil([&] { return peer.Seen(QStringLiteral("READY")); }, 10000)) {
      state.SkipWithError("the monitor peer did not start");
      return;
    }
    Scale scaleDialog;
    scale = &scaleDialog;
    Uploader uploader;
    UP = &uploader;
    Main main;
    main.show();
    window = &main;
    try {
      uploader.Attach(kHost, LinkSocket::Connect(kHost, 17117, 2000));
    } catch (...) {
      state.SkipWithError("no link to the peer");
      return;
    }
    TCP_Knx knx;
    TCP_KNX = &knx;
    Screen drawer;
    SCR = &drawer;
    knx.start();
    drawer.start();
    if (!RunUntil([&] { return peer.Seen(QStringLiteral("CONNECTED 17103")); }, 5000)) {
      state.SkipWithError("the KNX monitor did not connect");
      return;
    }
    RunUntil([] { return false; }, 300);  // the clear request of the new connection is drawn

    // What reaches the list, in order, as it is inserted.
    QListWidget* list = W<QListWidget>(&main, "KNX_Tcp");
    const QRegularExpression seq(QStringLiteral("seq=(\\d+) "));
    const QRegularExpression lostNote(QStringLiteral("^Потеряно строк: (\\d+)$"));
    qint64 shown = 0, lost = 0, outOfOrder = 0, last = -1;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int end) {
      for (int r = first; r <= end; ++r) {
        const QString text = list->item(r)->text();
        const QRegularExpressionMatch m = seq.match(text);
        if (m.hasMatch()) {
          const qint64 n = m.captured(1).toLongLong();
          if (n != last + 1) ++outOfOrder;
          last = n;
          ++shown;
        } else if (const QRegularExpressionMatch l = lostNote.match(text); l.hasMatch()) {
          lost += l.captured(1).toLongLong();
        }
      }
    });

    // The GUI thread's stalls: gaps between the ticks of a 5 ms timer.
    QElapsedTimer tick;
    qint64 longestGap = 0;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&meter, &QTimer::timeout, [&] { longestGap = std::max(longestGap, tick.restart()); });
    tick.start();
    meter.start(5);

    peer.Command(QStringLiteral("{\"stream\": 17103, \"rate\": %1, \"seconds\": %2}").arg(rate).arg(seconds).toUtf8());
    const int total = rate * seconds;
    const bool streamed =
        RunUntil([&] { return peer.Seen(QStringLiteral("STREAMED 17103 %1").arg(total)); }, (seconds + 20) * 1000);
    RunUntil([&] { return shown + lost >= total; }, 5000);
    meter.stop();

    knx.ACTIVE = 0;
    drawer.ACTIVE = 0;
    knx.wait(3000);
    drawer.wait(3000);
    uploader.Detach();
    window = nullptr;
    UP = nullptr;
    TCP_KNX = nullptr;
    SCR = nullptr;
    scale = nullptr;
    QApplication::processEvents();

    if (!streamed) state.SkipWithError("the peer did not finish streaming");
    state.counters["lines_sent"] = total;
    state.counters["lines_shown"] = static_cast<double>(shown);
    state.counters["lines_lost"] = static_cast<double>(total - shown);
    state.counters["lost_noted"] = static_cast<double>(lost);
    state.counters["out_of_order"] = static_cast<double>(outOfOrder);
    state.counters["longest_stall_ms"] = static_cast<double>(longestGap);
  }
}
BENCHMARK(BM_KnxMonitorBusyBus)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication application(argc, argv);
  app = &application;
  InitSharedState(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath() +
                  QLatin1Char('/'));
  InitColours();
  RESF = true;  // a scale step is known: the main window opens no scale dialog
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
