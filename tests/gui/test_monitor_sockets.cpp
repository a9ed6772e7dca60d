// The two monitor sockets against a stand-in controller on loopback: they follow the
// controller link, deliver whole lines in order (UTF-8 and cp1251), reconnect after faults
// with an emptied list, bound the pending text and send the KNX monitor commands.

#include <gtest/gtest.h>

#include <QTest>

#include "core/base/state.h"
#include "core/link/monitor_buffer.h"
#include "gui/link/tcp_monitor.h"
#include "monitor_peer.h"

using monitor_peer::Eventually;
using monitor_peer::Link;
using monitor_peer::Peer;

namespace {

const QString kHost = testing_support::TestNetwork() + QStringLiteral("3.1");

QStringList Waiting(MonitorBuffer& b) { return b.Waiting(); }

// A running monitor of either kind with the link up to the peer.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KNX_BUFF.Discard();
    LUMO_BUFF.Discard();
    KNX_BUFF.TakeClearRequest();
    LUMO_BUFF.TakeClearRequest();
    peer_ = std::make_unique<Peer>(kHost);
    ASSERT_TRUE(peer_->Ready()) << "the monitor peer did not start on " << kHost.toStdString();
  }
  void TearDown() override {
    for (MonitorSocket* m : {static_cast<MonitorSocket*>(&knx_), static_cast<MonitorSocket*>(&lumo_)}) {
      m->ACTIVE = 0;
      if (m->isRunning()) {
        EXPECT_TRUE(m->wait(5000));
      }
    }
    link_.reset();
    peer_.reset();
  }
  // Brings the link up and waits until both monitors are connected.
  void Connect() {
    ASSERT_TRUE(link_->Up(kHost));
    knx_.start();
    lumo_.start();
    ASSERT_TRUE(peer_->WaitFor(QStringLiteral("CONNECTED 17103"), 5000));
    ASSERT_TRUE(peer_->WaitFor(QStringLiteral("CONNECTED 17104"), 5000));
    ASSERT_TRUE(Eventually([&] { return knx_.Connected() && lumo_.Connected(); }));
    EXPECT_TRUE(KNX_BUFF.TakeClearRequest());
    EXPECT_TRUE(LUMO_BUFF.TakeClearRequest());
  }

  std::unique_ptr<Peer> peer_;
  std::unique_ptr<Link> link_ = std::make_unique<Link>();
  TCP_Knx knx_;
  TCP_Lumo lumo_;
};

}  // namespace

TEST_F(MonitorTest, StayClosedWhileTheLinkIsDown) {
  knx_.start();
  lumo_.start();
  QTest::qWait(500);
  EXPECT_EQ(peer_->Count(QStringLiteral("CONNECTED 17103")), 0);
  EXPECT_EQ(peer_->Count(QStringLiteral("CONNECTED 17104")), 0);
  EXPECT_FALSE(knx_.Connected());
}

// Each step is one receive; `after` is what waits once that receive is in.
TEST_F(MonitorTest, ReceivesBecomeWholeLinesInOrder) {
  Connect();
  struct Step {
    QByteArray bytes;
    QStringList after;
  };
  struct Case {
    const char* name;
    QList<Step> steps;
  };
  const QByteArray hall = QStringLiteral("Зал.Свет").toUtf8();
  const QList<Case> cases = {
      {"two lines in one receive", {{"A\nB\n", {"A", "B"}}}},
      {"a line over two receives", {{"hel", {}}, {"lo\n", {"hello"}}}},
      {"three receives", {{"A\nB1", {"A"}}, {"B2\nC", {"A", "B1B2"}}, {"\n", {"A", "B1B2", "C"}}}},
      {"only line feeds", {{"\n\n", {}}, {"\n", {}}}},
      {"carriage return stays", {{"x\r\n", {"x\r"}}}},
      {"a Cyrillic character cut between receives",
       {{hall.left(1), {}}, {hall.mid(1) + '\n', {QStringLiteral("Зал.Свет")}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNX_BUFF.Discard();
    for (const Step& step : c.steps) {
      ASSERT_TRUE(peer_->SendHex(17103, step.bytes));
      if (step.after.isEmpty()) {
        QTest::qWait(300);
        EXPECT_EQ(Waiting(KNX_BUFF), QStringList());
      } else {
        EXPECT_TRUE(Eventually([&] { return Waiting(KNX_BUFF) == step.after; }))
            << Waiting(KNX_BUFF).join('|').toStdString();
      }
    }
  }
  // None of it cost the connection.
  EXPECT_EQ(peer_->Count(QStringLiteral("DISCONNECTED 17103")), 0);
  EXPECT_FALSE(KNX_BUFF.TakeClearRequest());
}

TEST_F(MonitorTest, ControllerEventsAreCp1251Lines) {
  Connect();
  const QString line = QStringLiteral("Событие: Гостиная.Свет включён №5 «ок»");
  peer_->Command(QStringLiteral("{\"send\": 17104, \"text\": \"%1\\n\"}").arg(line).toUtf8());
  EXPECT_TRUE(Eventually([&] { return Waiting(LUMO_BUFF) == QStringList{line}; }))
      << Waiting(LUMO_BUFF).join('|').toStdString();
  EXPECT_EQ(Waiting(KNX_BUFF), QStringList());
}

// Bytes that are no text of the monitor's encoding end the connection; it is opened again,
// its waiting lines are gone and the list is to be emptied. The other monitor carries on.
TEST_F(MonitorTest, UndecodableLineReopensThatMonitorOnly) {
  Connect();
  struct Case {
    const char* name;
    int port;
    QByteArray bytes;
  };
  const QList<Case> cases = {
      {"UTF-8 byte 0xff on the KNX monitor", 17103, QByteArray::fromHex("676f6f640aff0a")},
      {"cp1251 byte 0x98 on the event monitor", 17104, QByteArray::fromHex("676f6f640a980a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int other = c.port == 17103 ? 17104 : 17103;
    MonitorBuffer& mine = c.port == 17103 ? KNX_BUFF : LUMO_BUFF;
    mine.Append({QStringLiteral("earlier")});
    peer_->Forget();
    ASSERT_TRUE(peer_->SendHex(c.port, c.bytes));
    ASSERT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED %1").arg(c.port), 4000));
    ASSERT_TRUE(peer_->WaitFor(QStringLiteral("CONNECTED %1").arg(c.port), 4000));
    EXPECT_TRUE(Eventually([&] { return mine.TakeClearRequest(); }));
    EXPECT_EQ(Waiting(mine), QStringList());
    EXPECT_EQ(peer_->Count(QStringLiteral("DISCONNECTED %1").arg(other)), 0);
  }
}

// Up to 100,000 characters may wait for their line feed; one more ends the connection. UTF-8
// counts characters, not bytes.
TEST_F(MonitorTest, PendingTextIsBoundedInCharacters) {
  Connect();
  struct Case {
    const char* name;
    int port;
    QByteArray character;
  };
  for (const Case& c : {Case{"KNX monitor, two-byte characters", 17103, QStringLiteral("ж").toUtf8()},
                        Case{"event monitor, cp1251", 17104, QByteArray("a")},
                        // bytes that are no character at all still fill the pending text
                        Case{"KNX monitor, stray continuation bytes", 17103, QByteArray::fromHex("80")}}) {
    SCOPED_TRACE(c.name);
    peer_->Forget();
    ASSERT_TRUE(peer_->SendHex(c.port, c.character.repeated(100000)));
    QTest::qWait(600);  // the monitor has taken it all in, 1024 bytes a receive
    EXPECT_EQ(peer_->Count(QStringLiteral("DISCONNECTED %1").arg(c.port)), 0);
    ASSERT_TRUE(peer_->SendHex(c.port, c.character));
    EXPECT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED %1").arg(c.port), 4000));
    EXPECT_TRUE(peer_->WaitFor(QStringLiteral("CONNECTED %1").arg(c.port), 4000));
  }
}

// The end of the link closes both monitors soon; the waiting lines go, the lists stay.
TEST_F(MonitorTest, LinkDownClosesBothMonitors) {
  Connect();
  ASSERT_TRUE(peer_->SendHex(17103, "one\n"));
  EXPECT_TRUE(Eventually([&] { return Waiting(KNX_BUFF) == QStringList{"one"}; }));
  link_->Down();
  EXPECT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED 17103"), 2500));
  EXPECT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED 17104"), 2500));
  EXPECT_TRUE(Eventually([&] { return Waiting(KNX_BUFF).isEmpty(); }, 2000));
  EXPECT_FALSE(KNX_BUFF.TakeClearRequest());
  EXPECT_FALSE(LUMO_BUFF.TakeClearRequest());
  QTest::qWait(300);
  EXPECT_EQ(peer_->Count(QStringLiteral("CONNECTED 17103")), 1);
  for (const QString& e : peer_->Events()) EXPECT_FALSE(e.startsWith(QLatin1String("COMMAND"))) << e.toStdString();
}

// Connect to another controller while connected: the link is closed and reopened at once,
// quicker than a pass of the monitors, and both follow it to the new controller.
TEST_F(MonitorTest, ReconnectToAnotherControllerMovesBothMonitors) {
  Peer other(testing_support::TestNetwork() + QStringLiteral("3.2"));
  ASSERT_TRUE(other.Ready());
  Connect();
  peer_->Forget();
  link_->Down();
  ASSERT_TRUE(link_->Up(other.Host()));
  EXPECT_TRUE(other.WaitFor(QStringLiteral("CONNECTED 17103"), 5000));
  EXPECT_TRUE(other.WaitFor(QStringLiteral("CONNECTED 17104"), 5000));
  EXPECT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED 17103"), 3000));
  EXPECT_TRUE(peer_->WaitFor(QStringLiteral("DISCONNECTED 17104"), 3000));
  EXPECT_TRUE(Eventually([&] { return KNX_BUFF.TakeClearRequest(); }));
  EXPECT_EQ(peer_->Count(QStringLiteral("CONNECTED 17103")), 0);
  knx_.ACTIVE = 0;
  lumo_.ACTIVE = 0;
  EXPECT_TRUE(knx_.wait(5000));
  EXPECT_TRUE(lumo_.wait(5000));
}

TEST_F(MonitorTest, ControllerClosingTheKnxPortReopensOnlyIt) {
  Connect();
  peer_->Forget();
  ASSERT_TRUE(peer_->CloseClient(17103));
  EXPECT_TRUE(peer_->WaitFor(QStringLiteral("CONNECTED 17103"), 4000));
  EXPECT_TRUE(Eventually([&] { return KNX_BUFF.TakeClearRequest(); }));
  EXPECT_FALSE(LUMO_BUFF.TakeClearRequest());
  EXPECT_EQ(peer_->Count(QStringLiteral("CONNECTED 17104")), 0);
}

// Commands go only over a connected KNX monitor, and only when sent; nothing is kept for later.
TEST_F(MonitorTest, CommandsOnlyWhileConnected) {
  knx_.Send(QStringLiteral("START"));
  Connect();
  QTest::qWait(300);
  EXPECT_EQ(peer_->Count(QStringLiteral("COMMAND START")), 0);
  knx_.Send(QStringLiteral("START"));
  knx_.Send(QStringLiteral("STOP"));
  knx_.Send(QStringLiteral("REFRESH"));
  ASSERT_TRUE(peer_->WaitFor(QStringLiteral("COMMAND REFRESH"), 3000));
  QStringList commands;
  for (const QString& e : peer_->Events())
    if (e.startsWith(QLatin1String("COMMAND "))) commands << e;
  EXPECT_EQ(commands, (QStringList{"COMMAND START", "COMMAND STOP", "COMMAND REFRESH"}));
}
