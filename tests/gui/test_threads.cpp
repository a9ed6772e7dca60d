// Worker threads: start values, the stop flag, the drawing steps handed to the GUI thread and
// the probe of one address on loopback.

#include <gtest/gtest.h>

#include "gui/kit/appearance.h"
#include "test_support.h"

#include <QListWidget>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <thread>

#include "core/base/state.h"
#include "core/link/monitor_buffer.h"
#include "gui/kit/instances.h"
#include "gui/kit/on_gui_thread.h"
#include "gui/link/find_device.h"
#include "gui/link/screen.h"
#include "gui/link/tcp_monitor.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"
#include "gui/shell/scale.h"

namespace {

// A main window for the drawing steps; the window stays unpublished until a test publishes it.
struct MainWindow {
  MainWindow() {
    RESF = true;
    scale = scaleDialog.get();
    UP = uploader.get();
    main = std::make_unique<Main>();
  }
  ~MainWindow() {
    window = nullptr;
    scale = nullptr;
    UP = nullptr;
  }
  std::unique_ptr<Scale> scaleDialog = std::make_unique<Scale>();
  std::unique_ptr<Uploader> uploader = std::make_unique<Uploader>();
  std::unique_ptr<Main> main;
};

}  // namespace

// Every long-lived thread runs until its flag drops, then ends by itself.
TEST(Threads, LoopsEndOnceTheirFlagIsCleared) {
  MainWindow w;  // the connection's loop ends with the disconnected controls
  window = w.main.get();
  Screen s;
  Uploader u;
  TCP_Knx k;
  TCP_Lumo l;
  // Before and while they run without a controller: unlinked, on the controller's ports.
  QThread* threads[] = {&s, &u, &k, &l};
  for (QThread* t : threads) t->start();
  QTest::qWait(250);
  for (QThread* t : threads) EXPECT_TRUE(t->isRunning());
  EXPECT_FALSE(s.KNX || s.LUMO);
  EXPECT_FALSE(u.Linked());
  EXPECT_FALSE(u.IP().has_value());
  EXPECT_EQ(u.PendingBytes(), 0);
  EXPECT_EQ(u.PORT, 17117);
  EXPECT_EQ(k.PORT, 17103);
  EXPECT_EQ(l.PORT, 17104);
  EXPECT_FALSE(k.Connected() || l.Connected());
  EXPECT_TRUE(k.buff.isEmpty() && l.buff.isEmpty());
  s.ACTIVE = 0;
  u.ACTIVE = 0;
  k.ACTIVE = 0;
  l.ACTIVE = 0;
  for (QThread* t : threads) EXPECT_TRUE(t->wait(2000));
  QTest::qWait(50);  // the queued steps run on this thread
}

// Every waiting line moves in one step, oldest first, each monitor into its own list.
TEST(Threads, DrawingStepMovesWaitingLinesInOrderOfArrival) {
  MainWindow w;
  window = w.main.get();
  Screen s;
  KNX_BUFF.Discard();
  LUMO_BUFF.Discard();
  KNX_BUFF.Append({"knx 1", "knx 2"});
  LUMO_BUFF.Append({"lumo 1"});
  QListWidget* knxList = ::W<QListWidget>(w.main.get(), "KNX_Tcp");
  QListWidget* lumoList = ::W<QListWidget>(w.main.get(), "LUMO_Tcp");
  s.Draw();
  ASSERT_EQ(knxList->count(), 2);
  EXPECT_EQ(knxList->item(0)->text(), "knx 1");
  EXPECT_EQ(knxList->item(1)->text(), "knx 2");
  ASSERT_EQ(lumoList->count(), 1);
  EXPECT_EQ(lumoList->item(0)->text(), "lumo 1");
  EXPECT_TRUE(s.KNX);
  EXPECT_TRUE(s.LUMO);
  s.Draw();  // trims and scrolls; nothing waiting: no new line
  EXPECT_FALSE(s.KNX);
  EXPECT_FALSE(s.LUMO);
  EXPECT_EQ(knxList->count(), 2);
  EXPECT_EQ(lumoList->count(), 1);
  window = nullptr;
}

// The drawer ticks before the main window exists; lines waiting then are drawn once it does.
TEST(Threads, DrawerFindsNoWindowFirstAndDrawsOnceItIsPublished) {
  MainWindow w;
  window = nullptr;
  KNX_BUFF.Discard();
  LUMO_BUFF.Discard();
  KNX_BUFF.Append({"Zone1.Room1.Light.1 ON"});
  Screen s;
  s.start();
  QTest::qWait(300);
  EXPECT_EQ(KNX_BUFF.Waiting().size(), 1);
  QListWidget* list = ::W<QListWidget>(w.main.get(), "KNX_Tcp");
  EXPECT_EQ(list->count(), 0);
  window = w.main.get();
  EXPECT_TRUE(testing_support::Eventually([&] { return list->count() == 1; }, 2000));
  EXPECT_EQ(KNX_BUFF.Waiting().size(), 0);
  s.ACTIVE = 0;
  EXPECT_TRUE(s.wait(2000));
  QTest::qWait(100);
  window = nullptr;
}

TEST(Threads, ProbeAddsAnswering127AddressAndLowersTheCounter) {
  QTcpServer controller;
  if (!controller.listen(QHostAddress(QStringLiteral("127.0.0.1")), 17117))
    GTEST_SKIP() << "port 17117 on 127.0.0.1 is taken";
  LUMO_IP.Clear();
  struct Case {
    const char* ip;
    int scanBefore;
    bool found;
    int scanAfter;
  };
  // 127.0.0.2 has no listener (the server is bound to 127.0.0.1 only); the counter never drops
  // below zero.
  for (const Case c : {Case{"127.0.0.1", 2, true, 1}, Case{"127.0.0.2", 1, false, 0}, Case{"127.0.0.2", 0, false, 0}}) {
    SCOPED_TRACE(c.ip);
    LUMO_IP.Clear();
    SCAN = c.scanBefore;
    Find_Device probe(QString::fromLatin1(c.ip));
    probe.start();
    ASSERT_TRUE(probe.wait(5000));
    EXPECT_EQ(LUMO_IP.Texts().contains(QString::fromLatin1(c.ip)), c.found);
    EXPECT_EQ(SCAN.load(), c.scanAfter);
  }
  SCAN = 0;
}

// A call handed over from a worker runs on the GUI thread of its receiver, in order, and is
// dropped when the receiver goes before the event loop gets to it.
TEST(Threads, HandedOverCallsRunWithTheirReceiverOnly) {
  struct Case {
    const char* name;
    bool receiverGoesFirst;
    QStringList ran;
  };
  for (const Case& c : {Case{"receiver kept", false, {"first", "second"}}, Case{"receiver gone", true, {}}}) {
    SCOPED_TRACE(c.name);
    auto receiver = std::make_unique<QObject>();
    QStringList ran;
    bool onGui = true;
    std::thread worker([&] {
      for (const char* step : {"first", "second"})
        OnGuiThread(receiver.get(), [&ran, &onGui, step] {
          onGui = onGui && IsGuiThread();
          ran << QString::fromLatin1(step);
        });
    });
    worker.join();
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs on the worker itself";
    if (c.receiverGoesFirst) receiver.reset();
    QTest::qWait(50);
    EXPECT_EQ(ran, c.ran);
    EXPECT_TRUE(onGui);
  }
}
