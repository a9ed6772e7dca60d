// The network scan of the main window: every host of the PC's /24 network is probed for a
// controller on port 17117, all at once, while the window stays responsive.

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/address_option.h"
#include "gui/kit/designer.h"
#include "gui/link/find_device.h"
#include "gui/main/controls.h"
#include "gui/main/main_window.h"
#include "gui/platform/platform.h"

namespace {
// Attempts at the own address while it is still a loopback one (no network up yet); after
// them the loopback network is scanned like any other.
constexpr int kOwnAddressAttempts = 10;
// After the last start, probes get their time-out and this much more before the wait ends.
constexpr int kWaitGraceMs = 1500;

QStringList& LastScan() {
  static QStringList addresses;  // GUI thread only
  return addresses;
}

// Waits `ms` while pending events run.
void Pause(int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    QApplication::processEvents();
    const qint64 left = deadline.remainingTime();
    if (left <= 0) return;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 5)));
  }
}

// The own address as its four parts; none when it cannot be learnt.
QStringList OwnAddress() {
  QStringList parts = {QStringLiteral("127")};
  for (int attempt = 0; attempt < kOwnAddressAttempts && parts.value(0) == QLatin1String("127"); ++attempt) {
    parts = formats::AddressParts(platform::Current().OwnIPv4());
    QApplication::processEvents();
    Pause(100);
    if (parts.isEmpty()) return {};
  }
  return parts;
}

using Probes = std::vector<std::unique_ptr<Find_Device>>;

// Probes whose attempt had not ended when their scan stopped waiting; GUI thread only. Never
// destroyed: a probe still running at the end of the program is not waited for.
Probes& Lingering() {
  static Probes* const probes = new Probes();
  return *probes;
}

// Deletes, on the GUI thread, the probes whose attempt has ended.
void Reap(Probes& probes) {
  probes.erase(std::remove_if(probes.begin(), probes.end(),
                              [](const std::unique_ptr<Find_Device>& p) { return !p || (p->Ended() && p->wait(0)); }),
               probes.end());
}

// Makes, counts and starts one probe per address and waits for them; the found addresses in
// text order. Throws when a probe cannot be started, after the started ones have ended.
QStringList Probe(const QStringList& addresses) {
  Reap(Lingering());
  Probes probes;
  probes.reserve(static_cast<size_t>(addresses.size()));
  for (const QString& address : addresses) {
    probes.push_back(std::make_unique<Find_Device>(address));
    QApplication::processEvents();
    ++SCAN;
  }
  bool failed = false;
  for (std::unique_ptr<Find_Device>& probe : probes) {
    if (!failed) {
      probe->start();
      // A probe that did not start is neither running nor finished; it will not count down.
      failed = !probe->isRunning() && !probe->isFinished();
      QApplication::processEvents();
      if (!failed) continue;
    }
    // Not started: it leaves the count itself.
    LowerScanCount();
    probe.reset();
  }
  const QDeadlineTimer deadline(Find_Device::kTimeoutMs + kWaitGraceMs);
  auto running = [&probes] {
    return std::any_of(probes.begin(), probes.end(),
                       [](const std::unique_ptr<Find_Device>& p) { return p && !p->isFinished(); });
  };
  while (SCAN > 0 && running() && !deadline.hasExpired()) {
    Pause(100);
  }
  // A probe goes once its attempt has ended; one still running when the wait gives up goes at
  // a later scan. Deleted here rather than by its own finished signal, whose hand-over to the
  // GUI thread no thread checker can follow.
  Reap(probes);
  for (std::unique_ptr<Find_Device>& probe : probes) Lingering().push_back(std::move(probe));
  if (failed) throw Error(QStringLiteral("a scan probe could not be started"));
  QStringList found = LUMO_IP.Texts();
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

QStringList LastScanAddresses() { return LastScan(); }

void Main::Scan_Clicked() {
  QPushButton* scan = nullptr;
  try {
    scan = W<QPushButton>(this, "Scan");
    scan->setEnabled(false);
    QComboBox* connections = W<QComboBox>(this, "Connections");
    connections->clear();
    LUMO_IP.Clear();
    State(QStringLiteral("Определяю сеть..."));
    const QStringList own = OwnAddress();
    if (!own.isEmpty()) {
      State(QStringLiteral("Сканирую..."));
      WriteLine(own.join(QStringLiteral(", ")));
      LastScan() = ScanAddresses(own);
      QStringList found;
      bool probed = false;
      try {
        found = Probe(LastScan());
        probed = true;
      } catch (...) {
        WriteTrace();
      }
      if (probed) State(found.isEmpty() ? QStringLiteral("Устройств не найдено") : QStringLiteral("OK"));
      if (!found.isEmpty()) {
        try {
          connections->addItems(found);
          W<QLineEdit>(this, "CNTRL_IP")->setText(connections->currentText());
        } catch (...) {
        }
      }
    }
  } catch (...) {
    WriteTrace();
  }
  if (scan) scan->setEnabled(true);
  QApplication::processEvents();
}
