// The network scan on loopback only: the own address is injected through the recording
// platform, stand-in controllers listen on port 17117 at a few hosts of that /24 network.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "gui/link/find_device.h"
#include "monitor_peer.h"
#include "recording_platform.h"
#include "tree_fixture.h"

namespace {

const QString kNetwork = testing_support::TestNetwork() + QStringLiteral("5.");

// Own addresses handed out one per call, the last one repeated.
class SequencePlatform : public testing_support::RecordingPlatform {
 public:
  QString OwnIPv4() override {
    ++calls;
    return answers.value(std::min(calls, answers.size()) - 1);
  }
  QStringList answers;
  int calls = 0;
};

class ScanTest : public tree::MainTest {
 protected:
  void SetUp() override {
    tree::MainTest::SetUp();
    platform_.answers = QStringList{kNetwork + QStringLiteral("1")};
    Make();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the probes
    tree::MainTest::TearDown();
  }
  QComboBox* Connections() { return W<QComboBox>(main_.get(), "Connections"); }
  QLineEdit* Address() { return W<QLineEdit>(main_.get(), "CNTRL_IP"); }
  QPushButton* ScanButton() { return W<QPushButton>(main_.get(), "Scan"); }
  QString Status() { return W<QLabel>(main_.get(), "State")->text(); }
  QStringList Entries() {
    QStringList entries;
    for (int i = 0; i < Connections()->count(); ++i) entries << Connections()->itemText(i);
    return entries;
  }
  // Presses Scan and notes whether the button was disabled while the scan ran.
  void Scan() {
    bool disabledMeanwhile = false;
    QTimer::singleShot(20, main_.get(), [&] { disabledMeanwhile = !ScanButton()->isEnabled(); });
    ScanButton()->setEnabled(true);
    QTest::mouseClick(ScanButton(), Qt::LeftButton);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(ScanButton()->isEnabled());
    EXPECT_EQ(SCAN.load(), 0);
  }

  SequencePlatform platform_;
};

}  // namespace

TEST_F(ScanTest, FindsListeningHostsInTextOrderOnItsOwnNetworkOnly) {
  monitor_peer::Peer controllers(
      kNetwork + "2", {"--no-monitors", "--scan-hosts", kNetwork + "2," + kNetwork + "10," + kNetwork + "25"});
  ASSERT_TRUE(controllers.Ready());
  Scan();
  const QString n = kNetwork;
  EXPECT_EQ(Entries(), (QStringList{n + "10", n + "2", n + "25"}));
  EXPECT_EQ(Address()->text(), n + "10");
  EXPECT_EQ(Status(), "OK");
  // Hosts 1 to 255 of the injected address's network, the own one included, and nothing else.
  const QStringList probed = LastScanAddresses();
  ASSERT_EQ(probed.size(), 255);
  EXPECT_EQ(probed.first(), n + "1");
  EXPECT_EQ(probed.last(), n + "255");
  for (int i = 0; i < probed.size(); ++i) EXPECT_EQ(probed[i], n + QString::number(i + 1));
  EXPECT_EQ(LUMO_IP.Texts().size(), 3);
}

// A second scan starts empty: it does not add to the first one's results.
TEST_F(ScanTest, SecondScanStartsFromNothing) {
  {
    monitor_peer::Peer controllers(kNetwork + "7", {"--no-monitors", "--scan-hosts", kNetwork + "7"});
    ASSERT_TRUE(controllers.Ready());
    Scan();
    EXPECT_EQ(Entries(), QStringList{kNetwork + "7"});
  }
  Scan();
  EXPECT_EQ(Entries(), QStringList());
  EXPECT_EQ(Status(), "Устройств не найдено");
  EXPECT_EQ(Address()->text(), "");  // the emptied list's text
  EXPECT_TRUE(LUMO_IP.Texts().isEmpty());
}

TEST_F(ScanTest, NothingFoundLeavesAnEmptyAddressAlone) {
  Address()->setText("192.168.1.50");
  Scan();
  EXPECT_EQ(Status(), "Устройств не найдено");
  EXPECT_EQ(Address()->text(), "192.168.1.50");  // the list was empty: nothing changed it
}

// Without an own address there is nothing to scan: no probe is made.
TEST_F(ScanTest, UnknownOwnAddressEndsTheScanBeforeAnyProbe) {
  for (const char* own : {"", "300.1.2.3", "10.0.0", "a.b.c.d"}) {
    SCOPED_TRACE(own);
    platform_.answers = QStringList{QString::fromLatin1(own)};
    LUMO_IP.Clear();
    LUMO_IP.Append("stale");
    const QStringList before = LastScanAddresses();
    Scan();
    EXPECT_EQ(Status(), "Определяю сеть...");
    EXPECT_EQ(Entries(), QStringList());
    EXPECT_EQ(LastScanAddresses(), before);
    EXPECT_TRUE(LUMO_IP.Texts().isEmpty());
  }
}

// While the own address is a loopback one it is asked again, a bounded number of times; the
// last answer is then scanned like any other network.
TEST_F(ScanTest, LoopbackOwnAddressIsAskedAgainABoundedNumberOfTimes) {
  platform_.answers = QStringList{"127.0.0.1", "127.0.0.1", kNetwork + "9"};
  Scan();
  EXPECT_EQ(platform_.calls, 10);
  EXPECT_EQ(LastScanAddresses().first(), kNetwork + "1");
  EXPECT_EQ(Status(), "Устройств не найдено");
}
