// Monitor drawing and controls on the real main window: colours and shown text, lines in the
// order they arrived, trim and scroll, the bound on waiting lines, clear buttons and clear
// requests, auto-scroll toggles, the line click, and the whole path from a stand-in controller
// through both monitor sockets and the drawer into the lists.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/link/monitor_buffer.h"
#include "gui/kit/appearance.h"
#include "gui/link/screen.h"
#include "gui/link/tcp_monitor.h"
#include "gui/main/controls.h"
#include "monitor_peer.h"
#include "tree_fixture.h"

using monitor_peer::Eventually;

namespace {

QStringList Waiting(MonitorBuffer& b) { return b.Waiting(); }

QString Name(const QBrush& brush) {
  return brush.style() == Qt::NoBrush ? QStringLiteral("default") : brush.color().name();
}

class DrawTest : public tree::MainTest {
 protected:
  void SetUp() override {
    tree::MainTest::SetUp();
    for (MonitorBuffer* b : {&KNX_BUFF, &LUMO_BUFF}) {
      b->Discard();
      b->TakeClearRequest();
    }
    Make();
    Sample();
  }
  void TearDown() override {
    for (MonitorBuffer* b : {&KNX_BUFF, &LUMO_BUFF}) b->Discard();
    tree::MainTest::TearDown();
  }
  QListWidget* Knx() { return List("KNX_Tcp"); }
  QListWidget* Lumo() { return List("LUMO_Tcp"); }
  QPushButton* Button(const char* name) { return W<QPushButton>(main_.get(), name); }
  static QStringList Lines(int from, int to) {
    QStringList lines;
    for (int i = from; i < to; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines;
  }
  bool AtBottom(QListWidget* list) {
    QApplication::processEvents();
    return list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum();
  }

  Screen screen_;
};

}  // namespace

TEST_F(DrawTest, ColoursAndShownTextByTheMarkerTables) {
  struct Case {
    const char* line;
    const char* shown;
    const char* knxText;
    const char* knxBack;
    const char* lumoText;
    const char* lumoBack;
  };
  const QString red = RED.name(), blue = BLUE.name(), green = GREEN.name();
  const Case cases[] = {
      {"1/2/3 ? query ! alarm", "1/2/3 ? query ! alarm", "#007000", "default", "#007000", "default"},
      {"1/2/3 < written", "1/2/3  written", "#0050a0", "default", "#b00000", "default"},
      {"1/2/3 > read", "1/2/3  read", "#b00000", "default", "#0050a0", "default"},
      {"only ! here", "only ! here", "#ffffff", "#b00000", "default", "default"},
      {"only # here", "only # here", "#ffffff", "#0050a0", "default", "default"},
      {"alarm ! then <", "alarm ! then ", "#0050a0", "default", "#b00000", "default"},
      {"plain <b>bold</b> &amp;", "plain bbold/b &amp;", "#b00000", "default", "#b00000", "default"},
      {"nothing marked", "nothing marked", "default", "default", "default", "default"},
  };
  ASSERT_EQ(red, "#b00000");
  ASSERT_EQ(blue, "#0050a0");
  ASSERT_EQ(green, "#007000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Knx()->clear();
    Lumo()->clear();
    KNX_BUFF.Append({QString::fromUtf8(c.line)});
    LUMO_BUFF.Append({QString::fromUtf8(c.line)});
    screen_.Draw();
    ASSERT_EQ(Knx()->count(), 1);
    ASSERT_EQ(Lumo()->count(), 1);
    for (QListWidgetItem* item : {Knx()->item(0), Lumo()->item(0)}) EXPECT_EQ(item->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(Name(Knx()->item(0)->foreground()), c.knxText);
    EXPECT_EQ(Name(Knx()->item(0)->background()), c.knxBack);
    EXPECT_EQ(Name(Lumo()->item(0)->foreground()), c.lumoText);
    EXPECT_EQ(Name(Lumo()->item(0)->background()), c.lumoBack);
    screen_.Draw();  // the trim step of each list
  }
}

TEST_F(DrawTest, LinesAppearInTheOrderTheyArrived) {
  KNX_BUFF.Append({"first", "second", "third"});
  screen_.Draw();
  EXPECT_EQ(Texts(Knx()), (QStringList{"first", "second", "third"}));
  KNX_BUFF.Append({"fourth"});
  screen_.Draw();  // the trim step comes first
  EXPECT_EQ(Knx()->count(), 3);
  screen_.Draw();
  EXPECT_EQ(Texts(Knx()).last(), "fourth");
}

// A busy bus: a step takes a batch of waiting lines, so the list keeps up and stays in order.
TEST_F(DrawTest, AStepMovesABatchOfWaitingLines) {
  KNX_BUFF.Append(Lines(0, Screen::kBatch + 20));
  screen_.Draw();
  EXPECT_EQ(Knx()->count(), Screen::kBatch);
  EXPECT_EQ(Waiting(KNX_BUFF).size(), 20);
  screen_.Draw();  // trim and scroll
  EXPECT_EQ(Knx()->count(), Screen::kKeep);
  EXPECT_EQ(Knx()->item(Screen::kKeep - 1)->text(), QStringLiteral("line %1").arg(Screen::kBatch - 1));
  screen_.Draw();
  EXPECT_EQ(Knx()->item(Knx()->count() - 1)->text(), QStringLiteral("line %1").arg(Screen::kBatch + 19));
  EXPECT_TRUE(Waiting(KNX_BUFF).isEmpty());
}

TEST_F(DrawTest, AutoScrollKeepsTheNewest300AtTheBottom) {
  KNX_BUFF.Append(Lines(0, 300));
  screen_.Draw();
  screen_.Draw();
  ASSERT_EQ(Knx()->count(), 300);
  KNX_BUFF.Append({"new"});
  screen_.Draw();
  EXPECT_EQ(Knx()->count(), 301);
  screen_.Draw();
  EXPECT_EQ(Knx()->count(), 300);
  EXPECT_EQ(Knx()->item(0)->text(), "line 1");
  EXPECT_EQ(Knx()->item(299)->text(), "new");
  EXPECT_TRUE(AtBottom(Knx()));
  EXPECT_FALSE(screen_.KNX);
}

TEST_F(DrawTest, AutoScrollOffLetsTheListGrowUntilItIsOnAgain) {
  Key_Enable();  // the scroll buttons work in the connected state
  for (auto [list, button] : {std::pair{"KNX_Tcp", "KNX_Scroll"}, std::pair{"LUMO_Tcp", "LUMO_Scroll"}}) {
    SCOPED_TRACE(list);
    const bool knx = QByteArray(list) == "KNX_Tcp";
    MonitorBuffer& buffer = knx ? KNX_BUFF : LUMO_BUFF;
    bool& scrolling = knx ? M().KNX_IsScroll : M().LUMO_IsScroll;
    buffer.Append(Lines(0, 300));
    screen_.Draw();
    screen_.Draw();
    ASSERT_TRUE(scrolling);
    QTest::mouseClick(Button(button), Qt::LeftButton);
    EXPECT_FALSE(scrolling);
    EXPECT_EQ(Button(button)->text(), "||");
    List(list)->scrollToTop();
    buffer.Append(Lines(300, 350));
    for (int i = 0; i < 3; ++i) screen_.Draw();
    EXPECT_EQ(List(list)->count(), 350);
    EXPECT_EQ(List(list)->verticalScrollBar()->value(), 0);  // the view stays where the user left it
    QTest::mouseClick(Button(button), Qt::LeftButton);
    EXPECT_TRUE(scrolling);
    EXPECT_EQ(Button(button)->text(), "▶");
    EXPECT_EQ(List(list)->count(), 350);  // the toggle itself trims nothing
    screen_.Draw();
    EXPECT_EQ(List(list)->count(), 300);
    EXPECT_EQ(List(list)->item(0)->text(), "line 50");
    EXPECT_TRUE(AtBottom(List(list)));
  }
}

TEST_F(DrawTest, ClearButtonsEmptyTheListAndWaitingLinesFollow) {
  KNX_BUFF.Append({"a", "b"});
  LUMO_BUFF.Append({"c"});
  screen_.Draw();
  KNX_BUFF.Append({"waiting"});
  QTest::mouseClick(Button("KNX_Clear"), Qt::LeftButton);
  EXPECT_EQ(Knx()->count(), 0);
  EXPECT_EQ(Lumo()->count(), 1);
  EXPECT_EQ(Waiting(KNX_BUFF), QStringList{"waiting"});
  QTest::mouseClick(Button("LUMO_Clear"), Qt::LeftButton);
  EXPECT_EQ(Lumo()->count(), 0);
  screen_.Draw();  // trims first
  screen_.Draw();
  EXPECT_EQ(Texts(Knx()), QStringList{"waiting"});
}

// A new connection asks for the list to be emptied before any of its lines is drawn.
TEST_F(DrawTest, ClearRequestEmptiesTheListFirst) {
  KNX_BUFF.Append({"old connection"});
  LUMO_BUFF.Append({"event"});
  screen_.Draw();
  KNX_BUFF.Restart();
  KNX_BUFF.Append({"new connection"});
  screen_.KNX = false;
  screen_.Draw();
  EXPECT_EQ(Texts(Knx()), QStringList{"new connection"});
  EXPECT_EQ(Texts(Lumo()), QStringList{"event"});
}

// Over the bound lines are dropped; one line tells how many, where they went missing.
TEST_F(DrawTest, WaitingLinesAreBoundedAndLossesAreShown) {
  KNX_BUFF.Append(Lines(0, kMaxWaitingLines + 7));
  EXPECT_EQ(Waiting(KNX_BUFF).size(), kMaxWaitingLines);
  // Drained while the bus is quiet: the note comes last.
  QStringList drawn;
  while (!Waiting(KNX_BUFF).isEmpty()) drawn += KNX_BUFF.Take(Screen::kBatch);
  ASSERT_EQ(drawn.size(), kMaxWaitingLines + 1);
  EXPECT_EQ(drawn[kMaxWaitingLines - 1], QStringLiteral("line %1").arg(kMaxWaitingLines - 1));
  EXPECT_EQ(drawn.last(), "Потеряно строк: 7");
  // A line arriving after a loss comes after its note.
  KNX_BUFF.Append(Lines(0, kMaxWaitingLines + 3));
  KNX_BUFF.Take(10);
  KNX_BUFF.Append({"after the loss"});
  const QStringList rest = Waiting(KNX_BUFF);
  EXPECT_EQ(rest[rest.size() - 2], "Потеряно строк: 3");
  EXPECT_EQ(rest.last(), "after the loss");
  // The bound holds in characters too.
  KNX_BUFF.Discard();
  const QString longLine(100000, QLatin1Char('x'));
  QStringList many;
  for (int i = 0; i < 100; ++i) many << longLine;
  KNX_BUFF.Append(many);
  EXPECT_EQ(Waiting(KNX_BUFF).size(), int(kMaxWaitingChars / 100000));
  // The note is drawn like a line.
  KNX_BUFF.Discard();
  KNX_BUFF.Append(Lines(0, kMaxWaitingLines + 1));
  for (int i = 0; i < 200 && !Waiting(KNX_BUFF).isEmpty(); ++i) screen_.Draw();
  screen_.Draw();
  EXPECT_EQ(Texts(Knx()).last(), "Потеряно строк: 1");
}

TEST_F(DrawTest, LineClickSelectsTheDeviceItNames) {
  struct Case {
    const char* line;  // as received
    const char* zone;
    const char* room;
    const char* device;
  };
  // Before each click the selection is Zone1 / A / l1.
  const Case cases[] = {
      {"Zone2.C.p1", "Zone2", "C", "p1"},
      {"Zone1.A.r1.on 1", "Zone1", "A", "r1"},
      {"Zone1.A.r1 switched on", "Zone1", "A", "r1"},  // "r1 switched on" names no device: the first one
      {"Nowhere.Y.Z", "Zone1", "A", "r1"},
      {"?Zone2.C.p1", "Zone1", "A", "r1"},   // the marker stays in the zone name
      {"<Zone2.C.p1>", "Zone2", "C", "p1"},  // ">" and "<" are not shown
      {"no dots here", "Zone1", "A", "l1"},
      {"Zone2.C", "Zone1", "A", "l1"},
  };
  for (const char* listName : {"KNX_Tcp", "LUMO_Tcp"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(listName) + " " + c.line);
      PROJECT.Station_Cur = "Zone1";
      PROJECT.Room_Cur = "A";
      PROJECT.Device_Cur = "l1";
      M().Show();
      QListWidget* list = List(listName);
      list->clear();
      (QByteArray(listName) == "KNX_Tcp" ? KNX_BUFF : LUMO_BUFF).Append({QString::fromUtf8(c.line)});
      screen_.Draw();
      ASSERT_EQ(list->count(), 1);
      ClickItem(list, list->item(0)->text());
      EXPECT_EQ(PROJECT.Station_Cur, c.zone);
      EXPECT_EQ(PROJECT.Room_Cur.value_or("<none>"), c.room);
      EXPECT_EQ(PROJECT.Device_Cur.value_or("<none>"), c.device);
      EXPECT_EQ(Current(List("Device")), c.device);
      screen_.Draw();
    }
  }
}

TEST_F(DrawTest, LineClickWhileTheWindowRebuildsDoesNothing) {
  PROJECT.Station_Cur = "Zone1";
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "l1";
  M().Show();
  KNX_BUFF.Append({"Zone2.C.p1"});
  screen_.Draw();
  M().Changing = true;
  ClickItem(Knx(), "Zone2.C.p1");
  M().Changing = false;
  EXPECT_EQ(PROJECT.Station_Cur, "Zone1");
  EXPECT_EQ(PROJECT.Device_Cur.value_or(""), "l1");
}

// The drawer's own pacing: nothing before the main window exists, then lines keep arriving.
TEST_F(DrawTest, DrawerPacesStepsOnTheGuiThread) {
  window = nullptr;
  KNX_BUFF.Append({"early"});
  screen_.start();
  QTest::qWait(200);
  EXPECT_EQ(Knx()->count(), 0);
  window = main_.get();
  EXPECT_TRUE(Eventually([&] { return Knx()->count() == 1; }));
  screen_.ACTIVE = 0;
  EXPECT_TRUE(screen_.wait(2000));
}

// From the stand-in controller through both sockets and the running drawer into the lists;
// the buttons send their commands over the KNX monitor and nothing over the event monitor.
TEST_F(DrawTest, WholePathFromTheControllerToTheLists) {
  monitor_peer::Peer peer(testing_support::TestNetwork() + QStringLiteral("4.1"));
  ASSERT_TRUE(peer.Ready());
  monitor_peer::Link link;
  TCP_Knx knx;
  TCP_Lumo lumo;
  TCP_KNX = &knx;
  TCP_LUMO = &lumo;
  Key_Enable();
  QTest::mouseClick(Button("KNX_Start"), Qt::LeftButton);  // not connected: nothing goes out
  ASSERT_TRUE(link.Up(peer.Host()));
  knx.start();
  lumo.start();
  screen_.start();
  ASSERT_TRUE(peer.WaitFor(QStringLiteral("CONNECTED 17103"), 5000));
  ASSERT_TRUE(peer.WaitFor(QStringLiteral("CONNECTED 17104"), 5000));
  ASSERT_TRUE(Eventually([&] { return knx.Connected() && lumo.Connected(); }));
  QTest::qWait(200);
  ASSERT_TRUE(peer.SendHex(17103, QStringLiteral("< Zone2.C.p1 on\n? 1/1/1 read\n").toUtf8()));
  peer.Command(QStringLiteral("{\"send\": 17104, \"text\": \"Сцена «Вечер» включена\\n\"}").toUtf8());
  EXPECT_TRUE(Eventually([&] { return Knx()->count() == 2 && Lumo()->count() == 1; }));
  EXPECT_EQ(Texts(Knx()), (QStringList{" Zone2.C.p1 on", "? 1/1/1 read"}));
  EXPECT_EQ(Texts(Lumo()), QStringList{"Сцена «Вечер» включена"});
  for (const char* button : {"KNX_Start", "KNX_Stop", "KNX_Refresh"}) QTest::mouseClick(Button(button), Qt::LeftButton);
  ASSERT_TRUE(peer.WaitFor(QStringLiteral("COMMAND REFRESH"), 3000));
  QStringList commands;
  for (const QString& e : peer.Events())
    if (e.startsWith(QLatin1String("COMMAND ")) || e.startsWith(QLatin1String("RECEIVED "))) commands << e;
  EXPECT_EQ(commands, (QStringList{"COMMAND START", "COMMAND STOP", "COMMAND REFRESH"}));
  // The controller closes the KNX port: reopened with an emptied list; events keep theirs.
  ASSERT_TRUE(peer.CloseClient(17103));
  ASSERT_TRUE(Eventually([&] { return peer.Count(QStringLiteral("CONNECTED 17103")) == 2; }, 5000));
  EXPECT_TRUE(Eventually([&] { return Knx()->count() == 0; }));
  EXPECT_EQ(Lumo()->count(), 1);
  knx.ACTIVE = 0;
  lumo.ACTIVE = 0;
  screen_.ACTIVE = 0;
  EXPECT_TRUE(knx.wait(3000));
  EXPECT_TRUE(lumo.wait(3000));
  EXPECT_TRUE(screen_.wait(3000));
  TCP_KNX = nullptr;
  TCP_LUMO = nullptr;
}
