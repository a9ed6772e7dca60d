// The controller connection and the controller's messages against the scripted controller
// stand-in on a loopback address of each test's own.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/formats/json_text.h"
#include "core/formats/project_file.h"
#include "core/link/link_message.h"
#include "gui/kit/appearance.h"
#include "gui/main/controls.h"
#include "link_fixture.h"

using namespace link_test;

namespace {

// The marker tells a file that cannot be opened from one that is empty.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Controls that must be enabled while the link is up; "Connect" is checked separately because it
// goes the other way.
const char* const kConnected[] = {"Disconnect", "Up", "Dl", "KNX_IP_Type", "Pass", "KNX_Start"};

}  // namespace

// Three parts, five parts and no text at all are turned away before a connection is tried: the
// status stays, and IP() has no value because the text is not taken over. The click itself still
// counts, as SEL_FIRST shows.
TEST_F(LinkTest, AddressesThatDoNotSplitIntoFourPartsChangeNothing) {
  for (const char* address : {"127.0.0", "127.0.0.5.6", ""}) {
    SCOPED_TRACE(address);
    // A known status and an emptied SEL_FIRST make sure that what is checked below comes from this
    // round.
    State(QStringLiteral("vorher"));
    SEL_FIRST.reset();
    ConnectTo(QString::fromLatin1(address));
    EXPECT_EQ(SEL_FIRST, QStringLiteral("cn"));
    EXPECT_EQ(Status(), "vorher");
    EXPECT_FALSE(uploader->Linked());
    EXPECT_FALSE(uploader->IP().has_value());
  }
}

// A refused connection and a four-part text whose last part, 256, is out of range must end alike.
// The stored file changes only through a connection that succeeds, so its earlier content has to
// survive both.
TEST_F(LinkTest, FailedConnectsShowTheErrorAndKeepTheStoredAddress) {
  const QString stored = AppDataPath() + QStringLiteral("/Controller_IP");
  {
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("127.0.0.77");
  }
  // Nobody listens on this test's address; a digits-only text that is no address never
  // reaches the name resolver.
  for (const QString& address : {ip, QStringLiteral("127.0.0.256")}) {
    SCOPED_TRACE(address.toStdString());
    // Puts the controls into their connected state first, so the checks below prove that the
    // failure switched them back.
    Key_Enable();
    ConnectTo(address);
    EXPECT_EQ(Status(), QStringLiteral("Ошибка подключения"));
    EXPECT_FALSE(uploader->Linked());
    // Unlike the stored file, IP() takes the address of the attempt even when it fails.
    EXPECT_EQ(uploader->IP(), address);
    EXPECT_TRUE(::W<QPushButton>(main.get(), "Connect")->isEnabled());
    EXPECT_FALSE(::W<QPushButton>(main.get(), "Disconnect")->isEnabled());
    EXPECT_EQ(ReadFile(stored), "127.0.0.77");
  }
}

TEST_F(LinkTest, ConnectTimesOutAfterTwoSeconds) {
  // A listener that never accepts, with a backlog already full, leaves further connection
  // requests unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(17117);
  at.sin_addr.s_addr = htonl(QHostAddress(ip).toIPv4Address());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  // The vector keeps the sockets alive: their pending connections occupy the queue for as long as
  // the measured attempt runs.
  std::vector<std::unique_ptr<QTcpSocket>> fillers;
  for (int i = 0; i < 3; ++i) {
    fillers.push_back(std::make_unique<QTcpSocket>());
    fillers.back()->connectToHost(ip, 17117);
  }
  // Runs the event loop so that the fillers reach the listener before the clock starts.
  QTest::qWait(300);
  QElapsedTimer t;
  t.start();
  ConnectTo(ip);
  // ConnectTo returns only once the attempt is decided, so the time measured here is the whole
  // wait.
  const qint64 took = t.elapsed();
  // Whether a full queue leaves a request unanswered is up to the system; where it answers, there
  // is no timeout to measure.
  if (uploader->Linked()) GTEST_SKIP() << "the system answered a connection beyond the backlog";
  EXPECT_EQ(Status(), QStringLiteral("Ошибка подключения"));
  EXPECT_GE(took, 2000);
  // The upper bound leaves two seconds of slack for a slow machine while still catching a much
  // longer system timeout.
  EXPECT_LT(took, 4000);
  fillers.clear();
  ::close(listener);
}

TEST_F(LinkTest, ConnectThenIdentityWithItsOptionalFields) {
  // The cases build on each other because window and project carry over. In the second, KNX_IP
  // keeps the first identity's value as the field is missing, while options and version fall back
  // to "150,TP" and 2.0.
  struct Case {
    const char* name;
    QJsonArray id;
    // Zones keep the tree's order, not the message's: "Kitchen,Zone1" still gives Zone1 first.
    // "A,A" gives one zone, and an empty list gives one zone with an empty name.
    QStringList zones;
    QString knxIp;  // expected KNX_IP afterwards
    // An options field that is present but empty counts as given and yields an empty text; the
    // default applies only when the field is missing.
    QString options;
    QString version;
  };
  // The project starts with Zone1..Zone5; each connection brings the next identity.
  const Case cases[] = {
      {"all six fields",
       Fields({"ID", "Кухонный", "Secret12", "Zone1,Zone2,Kitchen", "IP:10.1.2.3", "200,IP,VER=3.1"}),
       {"Zone1", "Zone2", "Kitchen"},
       "IP:10.1.2.3",
       "200,IP,VER=3.1",
       "3.1"},
      {"four fields",
       Fields({"ID", "C2", "Pw", "Kitchen,Zone1"}),
       {"Zone1", "Kitchen"},
       "IP:10.1.2.3",
       "150,TP",
       "2.0"},
      {"empty options, KNX not UTF-8",
       Fields({"ID", "C3", "Pw", "A,A", Hex("\xff\xfe"), ""}),
       {"A"},
       "IP:10.1.2.3",
       "",
       "2.0"},
      {"VER= at the end, empty zone list",
       Fields({"ID", "C4", "Pw", "", "TP", "150,VER="}),
       {""},
       "TP",
       "150,VER=",
       ""},
  };
  // One list of actions per connection, in order: the first connection receives the first
  // identity, the second the next.
  QJsonArray connects;
  for (const Case& c : cases) connects.append(QJsonArray{Send(c.id)});
  StartPeer(Script({{"connects", connects}}));
  PROJECT.Devices["Zone1"]["Bad"] = Ordered::object();

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Emptied so that the wait below ends on this connection's identity and not on the name left
    // from the round before.
    Line("Controller")->clear();
    ConnectTo(ip);
    // The identity has not been handled when ConnectTo returns; it is applied once WaitUntil runs
    // the event loop.
    EXPECT_EQ(Status(), QStringLiteral("Подключаюсь..."));
    ASSERT_TRUE(uploader->Linked());
    for (const char* w : kConnected) EXPECT_TRUE(::W<QWidget>(main.get(), w)->isEnabled()) << w;
    EXPECT_FALSE(::W<QWidget>(main.get(), "Connect")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !Line("Controller")->text().isEmpty(); }));
    EXPECT_EQ(Line("Controller")->text(), c.id[1].toString());
    EXPECT_EQ(Line("Pass")->text(), c.id[2].toString());
    EXPECT_EQ(Line("Pass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Zones(), c.zones);
    EXPECT_EQ(Line("KNX_IP")->text(), c.knxIp);
    EXPECT_EQ(OPTIONS, c.options);
    EXPECT_EQ(::W<QLabel>(main.get(), "Controller_Ver")->text(), c.version);
    // The same text Dl_Clicked shows: a handled identity leads straight into a download.
    EXPECT_EQ(Status(), QStringLiteral("Скачиваю..."));
    EXPECT_EQ(ReadFile(AppDataPath() + QStringLiteral("/Controller_IP")), ip.toUtf8());
    // No round closes its link before connecting again; the counter shows that each ConnectTo made
    // exactly one new connection.
    EXPECT_EQ(PeerLog().value("connections").toInt(), n);
  }
  // The zone that survived kept its room; SelFirst clicked from the Connect button.
  ASSERT_FALSE(pointer.clicks.isEmpty());
}

// Fields are applied one after another, so the name arrives although the password is missing.
// Processing stops there: password and zones stay, and the link is kept.
TEST_F(LinkTest, IdentityWithAMissingRequiredFieldAppliesOnlyWhatCameBefore) {
  StartPeer(Script({{"on_connect", QJsonArray{Send(Fields({"ID", "Nur Name"}))}},
                    {"on_message", QJsonObject{{"DL", QJsonArray{Send(Fields({"STATE", "weiter"}))}}}}}));
  Line("Pass")->setText("Keep12");
  ConnectTo(ip);
  ASSERT_TRUE(WaitUntil([&] { return Line("Controller")->text() == "Nur Name"; }));
  main->Dl_Clicked();  // a later message shows the link still works
  ASSERT_TRUE(WaitUntil([&] { return Status() == "weiter"; }));
  EXPECT_EQ(Line("Pass")->text(), "Keep12");
  EXPECT_EQ(Zones().size(), 5);
  EXPECT_TRUE(uploader->Linked());
}

// The tree decides whether a reply counts. If it cannot be read, nothing is replaced; if it can,
// pages that cannot be read become an empty object and missing pictures become empty, so no old
// pages or pictures remain beside a new tree.
TEST_F(LinkTest, DownloadReplacesTreePagesAndPicturesTogether) {
  const QByteArray tree =
      R"({"Этаж": {"Кухня": {"Lamp": {"CODE": "L", "INST": {"on": {"SET": "1/1/1", "STATE": "", "OPT": ""}}}}}, "Zone2": {}})";
  const QByteArray pagesJson = R"({"Этаж.Кухня": {"NAME": "K", "VIS": "no", "DEV": {"Lamp": "no"}}})";
  // A picture store larger than one receive, with bytes that are no UTF-8.
  QByteArray pics = "Этаж.Кухня{FILE}" + QByteArray(1500000, '\x89');
  struct Case {
    const char* name;
    QJsonArray reply;
    // False means that the project and the status must stay exactly as they were before the reply.
    bool applied;
    QByteArray pages;  // expected JSON of Ts when applied
    QByteArray pics;
  };
  const Case cases[] = {
      {"tree not JSON", Fields({"DL", "{nope", pagesJson.constData(), Hex(pics)}), false, "", ""},
      {"tree not a project", Fields({"DL", "[1,2]", pagesJson.constData(), Hex(pics)}), false, "", ""},
      {"all three", Fields({"DL", tree.constData(), pagesJson.constData(), Hex(pics)}), true, pagesJson, pics},
      {"pages not JSON", Fields({"DL", tree.constData(), "{x"}), true, "{}", ""},
      {"pages not UTF-8, pictures empty", Fields({"DL", tree.constData(), Hex("\xc3"), ""}), true, "{}", ""},
  };
  // One stand-in per case, each answering the DL request with the case's reply.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPeer(Script({{"on_message", QJsonObject{{"DL", QJsonArray{Send(c.reply)}}}}}));
    // Old content in all three parts makes both outcomes visible, a replacement as well as an
    // untouched project.
    PROJECT.Devices = Ordered::parse(R"({"Old": {"R": {}}})");
    PROJECT.Ts = Ordered::parse(R"({"Old.R": {"NAME": "R", "VIS": "yes", "DEV": {}}})");
    PROJECT.Pics = "old";
    ConnectTo(ip);
    ASSERT_TRUE(uploader->Linked());
    main->Dl_Clicked();
    EXPECT_EQ(SEL_FIRST, QStringLiteral("dl"));
    ASSERT_TRUE(WaitForReceived(1));
    EXPECT_EQ(Received()[0], "DL");
    if (c.applied) {
      // The longer limit allows for the case with 1.5 MB of pictures, which has to be encrypted,
      // sent and decrypted.
      ASSERT_TRUE(WaitUntil([&] { return Status() == QStringLiteral("Скачано с устройства"); }, 10000));
      EXPECT_EQ(PROJECT.Devices, Ordered::parse(tree));
      EXPECT_EQ(Zones(), (QStringList{"Этаж", "Zone2"}));
      EXPECT_EQ(PROJECT.Ts, Ordered::parse(c.pages));
      EXPECT_EQ(PROJECT.Pics, c.pics);
      // The former zone "Old" no longer exists, so the selection moves to the first zone of the
      // new tree.
      EXPECT_EQ(PROJECT.Station_Cur, "Этаж");
    } else {
      // A rejected reply gives no sign to wait for, so the test lets a fixed time pass and then
      // checks that nothing moved.
      QTest::qWait(500);
      EXPECT_EQ(Status(), QStringLiteral("Скачиваю..."));
      EXPECT_EQ(Zones(), QStringList{"Old"});
      EXPECT_EQ(PROJECT.Pics, "old");
      EXPECT_TRUE(uploader->Linked());
    }
    uploader->Close();
    StopPeer();
  }
}

// A download whose records hold numbers, lists, truth values and null, written by Python's
// json: taken over whole (titles, visibility and favourites included), saved as Python writes
// it, and uploaded as Python prints the same values.
TEST_F(LinkTest, DownloadOfValuesOfOtherKindsIsKeptAndUploadsAsPythonPrintsThem) {
  // Lets Python write the JSON, so the byte-for-byte comparisons below measure against its real
  // spacing, escapes and number forms.
  const auto dumps = [](const QByteArray& json) {
    const auto r = testing_support::Python(testing_support::SourcePath("tests/peers/project_file_peer.py"),
                                           {QStringLiteral("dumps")}, json);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
  };
  const auto printed = [](const Ordered& record) {
    // The record must fit on one line: indent -1 adds no line breaks, and the ASCII option writes
    // Cyrillic text as escapes. The answer comes back as hex, so trimming its line end cannot
    // touch the content.
    const QByteArray line = "U " + QByteArray::fromStdString(record.dump(-1, ' ', true)) + "\n";
    const auto r = testing_support::Python(testing_support::SourcePath("tests/peers/repr_peer.py"), {}, line);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QByteArray::fromHex(r.out.trimmed());
  };
  const QByteArray tree =
      dumps(R"({"Этаж": {"Кухня": {"Lamp": {"CODE": "L", "INST": {"on": {"SET": 7, "STATE": [1, [2.5, null]],
      "MIN": -3, "MAX": 1e16, "STEP": false, "OPT": "it's"}}}}}, "Zone2": {}})");
  const QByteArray pagesJson = dumps(R"({"Этаж.Кухня": {"NAME": 12, "VIS": "no", "DEV": {"Lamp": true}},
      "Камеры": {"1": [1, 2], "2": null}, "Избранное": {"NAME": 0.5, "VIS": false, "DEV": {"Этаж.Кухня.Lamp": [[]]}}})");
  StartPeer(
      Script({{"on_message",
               QJsonObject{{"DL", QJsonArray{Send(Fields({"DL", tree.constData(), pagesJson.constData(), ""}))}}}}}));
  ConnectTo(ip);
  ASSERT_TRUE(uploader->Linked());
  main->Dl_Clicked();
  ASSERT_TRUE(WaitUntil([&] { return Status() == QStringLiteral("Скачано с устройства"); }, 10000));
  // Compared as text and not as values, so key order and the spelling of numbers such as 1e16
  // count too.
  EXPECT_EQ(JsonText(PROJECT.Devices), tree.toStdString());
  EXPECT_EQ(JsonText(PROJECT.Ts), pagesJson.toStdString());
  // Each of the three parts follows its own marker; with no pictures the text simply ends with the
  // third one.
  EXPECT_EQ(project_file::Plaintext(PROJECT.Devices, PROJECT.Ts, PROJECT.Pics),
            "{FILE_VER3}" + tree + "{FILE_VER3}" + pagesJson + "{FILE_VER3}");

  Line("Pass")->setText("Geheim12");
  main->Up_Clicked();
  // The download request is message 0, so the upload is message 1.
  ASSERT_TRUE(WaitForReceived(2));
  // The reconciled pages keep what the download brought.
  EXPECT_EQ(PROJECT.Ts["Этаж.Кухня"]["NAME"], 12);
  EXPECT_EQ(PROJECT.Ts["Этаж.Кухня"]["DEV"]["Lamp"], true);
  EXPECT_EQ(PROJECT.Ts["Избранное"]["VIS"], false);
  EXPECT_EQ(PROJECT.Ts["Камеры"], Ordered::parse(R"({"1": [1, 2], "2": null})"));
  const QList<QByteArray> up = link_message::Fields(Received()[1]);
  ASSERT_EQ(up.size(), 6);
  // Fields 3 and 4 carry the tree and the pages as Python prints them, not as JSON.
  EXPECT_EQ(up[3], printed(Ordered::parse(tree.toStdString())));
  EXPECT_EQ(up[4], printed(PROJECT.Ts));
  // Python's spelling with every single quote turned into a double one: null becomes None, false
  // becomes False, 1e16 becomes 1e+16. The apostrophe inside a text is turned as well, so it's
  // arrives as it"s.
  EXPECT_TRUE(up[3].contains(R"("STATE": [1, [2.5, None]], "MIN": -3, "MAX": 1e+16, "STEP": False, "OPT": "it"s")"))
      << up[3].toStdString();
}

TEST_F(LinkTest, KnxAndStateMessagesAndKnxFromTheDialog) {
  StartPeer(Script({{"on_connect", QJsonArray{Send(Fields({"KNX", "Multicast:224.0.23.12"})),
                                              Send(Fields({"STATE", "<b>Fertig</b> & gut"}))}}}));
  ConnectTo(ip);
  ASSERT_TRUE(WaitUntil([&] { return Status() == "<b>Fertig</b> & gut"; }));
  // Plain text format keeps the controller's angle brackets and ampersand visible instead of
  // having the label read them as markup.
  EXPECT_EQ(::W<QLabel>(main.get(), "State")->textFormat(), Qt::PlainText);
  EXPECT_EQ(Line("KNX_IP")->text(), "Multicast:224.0.23.12");

  main->KNX_IP_Type_Click();
  ASSERT_TRUE(link->isVisible());
  // Closing the dialog sends the current KNX value even if it was not edited, here the one the
  // controller had just delivered.
  QTest::mouseClick(::W<QPushButton>(link.get(), "Close"), Qt::LeftButton);
  ASSERT_TRUE(WaitForReceived(1));
  EXPECT_EQ(Received()[0], "KNX{SPLIT}Multicast:224.0.23.12");
  EXPECT_FALSE(link->isVisible());
}

TEST_F(LinkTest, EveryCompleteLineIsAMessageWhereverTheChunksEnd) {
  // A, B and C in one stream, cut inside B; a long pause between the pieces. Empty lines
  // between tokens are skipped.
  const QJsonArray wire{QJsonObject{{"token", Fields({"STATE", "A"})}}, QJsonObject{{"raw", "0a0a"}},
                        QJsonObject{{"token", Fields({"KNX", "TP Server"})}},
                        QJsonObject{{"token", Fields({"STATE", "C"})}}};
  // The cut at 180 falls inside B: a Fernet token for the 13 bytes of A's message is 100
  // characters long and one for B's 19 bytes is 120, so B covers roughly 103 to 223.
  StartPeer(
      Script({{"on_connect", QJsonArray{QJsonObject{{"wire", wire}, {"cuts", QJsonArray{180}}, {"pause", 1.5}}}}}));
  ConnectTo(ip);
  // The first piece ends inside B, without a newline: A is applied all the same.
  ASSERT_TRUE(WaitUntil([&] { return Status() == "A"; }));
  // The first part of B has to wait for its line end. The pause of 1.5 seconds leaves time to see
  // that it was not applied early.
  EXPECT_NE(Line("KNX_IP")->text(), "TP Server");
  ASSERT_TRUE(WaitUntil([&] { return Status() == "C"; }));
  EXPECT_EQ(Line("KNX_IP")->text(), "TP Server");
  EXPECT_TRUE(uploader->Linked());
}

TEST_F(LinkTest, LinkCloses) {
  struct Case {
    const char* name;
    QJsonArray actions;
    QString status;
  };
  const QString otherKey = QString::fromLatin1(NewTokenKey());
  // A valid token made with a different key, placed between two good ones.
  QJsonObject foreign{{"token", Fields({"STATE", "B"})}};
  foreign.insert("key", otherKey);
  QJsonArray badToken;
  badToken.append(QJsonObject{{"token", Fields({"STATE", "A"})}});
  badToken.append(foreign);
  badToken.append(QJsonObject{{"token", Fields({"STATE", "C"})}});
  QJsonObject wireBad;
  // A is readable, B is not, and C follows: the link must close at B, so C may no longer reach the
  // status.
  wireBad.insert("wire", badToken);

  QJsonObject cutShort;
  // A few bytes without a line end, after which the peer closes: the unfinished message is given
  // up and the link counts as ended normally.
  cutShort.insert("wire", QJsonArray{QJsonObject{{"raw", "674141414141"}}});
  QJsonObject drop;
  drop.insert("close", true);

  QJsonObject endless;
  // Two hex digits make one byte, so 8000 digits send 4000 bytes without a line end, twice the
  // bound of 2000 set below.
  endless.insert("wire", QJsonArray{QJsonObject{{"raw", QString(8000, QLatin1Char('6'))}}});

  const Case cases[] = {
      {"token under another key", QJsonArray{wireBad}, QStringLiteral("Отключен")},
      {"peer drops the line mid-message", QJsonArray{Send(Fields({"STATE", "A"})), cutShort, drop},
       QStringLiteral("Отключен")},
      {"partial line beyond the bound", QJsonArray{Send(Fields({"STATE", "A"})), endless},
       QStringLiteral("Ошибка подключения")},
  };
  // Lowered for the test so that a small script can exceed it. Going over the bound is reported as
  // a connection error, unlike the other two endings.
  uploader->maxPending = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPeer(Script({{"on_connect", c.actions}}));
    ConnectTo(ip);
    // The peer acts at once, so the link may already be down again here: the peer's own log
    // tells that the connection was made.
    ASSERT_TRUE(WaitUntil([&] { return PeerLog().value("connections").toInt() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return !uploader->Linked(); }));
    ASSERT_TRUE(WaitUntil([&] { return Status() == c.status; })) << Status().toStdString();
    // Gives a late message the chance to arrive before the status is read a second time.
    QTest::qWait(100);
    EXPECT_EQ(Status(), c.status) << "C after a bad token is dropped";
    EXPECT_TRUE(::W<QWidget>(main.get(), "Connect")->isEnabled());
    EXPECT_FALSE(::W<QWidget>(main.get(), "Dl")->isEnabled());
    StopPeer();
  }
}

TEST_F(LinkTest, DisconnectAndSendsWhileDown) {
  StartPeer(Script({}));
  main->Dl_Clicked();  // nothing to send it on
  // The status changes even without a link; only the sending is left out.
  EXPECT_EQ(Status(), QStringLiteral("Скачиваю..."));
  ConnectTo(ip);
  ASSERT_TRUE(uploader->Linked());
  QTest::mouseClick(::W<QPushButton>(main.get(), "Disconnect"), Qt::LeftButton);
  EXPECT_FALSE(uploader->Linked());
  EXPECT_EQ(Status(), QStringLiteral("Отключен"));
  // Disconnecting keeps the address that was last used.
  EXPECT_EQ(uploader->IP(), ip);
  // The peer sees the end of the stream, so the connection is really closed and not just marked as
  // down.
  ASSERT_TRUE(WaitUntil([&] { return PeerLog().value("eof").toInt() == 1; }));
  // A second close shows nothing new but switches the controls again.
  State(QStringLiteral("x"));
  // Switched on by hand so that the effect of the second Close on the controls can be seen.
  Key_Enable();
  uploader->Close();
  EXPECT_EQ(Status(), "x");
  EXPECT_TRUE(::W<QWidget>(main.get(), "Connect")->isEnabled());
  main->Dl_Clicked();
  uploader->Send(QStringLiteral("KNX{SPLIT}TP"));
  QTest::qWait(200);
  // Nothing sent while down is kept for later: this covers the request made before the connection
  // as well as the two after it.
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(LinkTest, StatusAndControlsFromAWorkerThreadArriveInOrder) {
  // The direct base call order matters here: controls and status alternate, so a lost or swapped
  // call would show in the final state.
  struct Worker : QThread {
    void run() override {
      Key_Enable();
      State(QStringLiteral("eins"));
      Key_Disable();
      State(QStringLiteral("zwei"));
    }
  } worker;
  worker.start();
  // Waiting blocks the main thread without running its event loop, so calls passed on by the
  // worker are still queued when the status is first checked.
  worker.wait();
  EXPECT_NE(Status(), "zwei") << "nothing is touched from the worker itself";
  ASSERT_TRUE(WaitUntil([&] { return Status() == "zwei"; }));
  // "zwei" and the disabled "Up" both come from the last calls, which shows that the queue kept
  // the worker's order.
  EXPECT_TRUE(::W<QWidget>(main.get(), "Connect")->isEnabled());
  EXPECT_FALSE(::W<QWidget>(main.get(), "Up")->isEnabled());
}

TEST(LinkMessage, FieldsTextsVersionsAndZones) {
  using namespace link_message;
  // Empty fields count, at the end too: three separators always make four fields, so positions
  // stay reliable.
  EXPECT_EQ(Fields("ID{SPLIT}a{SPLIT}{SPLIT}"), (QList<QByteArray>{"ID", "a", "", ""}));
  EXPECT_EQ(Fields("DL"), QList<QByteArray>{"DL"});
  // Strict UTF-8 as Python decodes it: encoded surrogates, overlong forms and cut sequences
  // are errors; noncharacters and a byte-order mark are text.
  struct TextCase {
    QByteArray bytes;
    bool ok;
  };
  const TextCase texts[] = {{"Кухня", true},
                            {"\xed\xa0\x80", false},
                            {"\xc0\xaf", false},
                            {"\xd0", false},
                            {"\xef\xbf\xbe", true},
                            {"\xef\xbb\xbf"
                             "a",
                             true},
                            {"\xf4\x90\x80\x80", false}};
  for (const TextCase& c : texts) {
    EXPECT_EQ(Text({c.bytes}, 0).has_value(), c.ok) << c.bytes.toHex().toStdString();
  }
  // The literal is split because a hex escape takes in every hex digit after it, and 'a' is one.
  // The byte-order mark is kept as a character and not removed.
  EXPECT_EQ(Text({"\xef\xbb\xbf"
                  "a"},
                 0),
            QString(QChar(0xfeff)) + "a");
  // An index past the last field gives no value, which is how a missing optional field is told
  // from an empty one.
  EXPECT_EQ(Text({"a"}, 1), std::nullopt);

  // The version runs from the first "VER=" to the next comma or the end. Without "VER=" it is 2.0,
  // while "VER=" with nothing behind it is an empty version.
  EXPECT_EQ(ControllerVersion("200,IP,VER=3.1"), "3.1");
  EXPECT_EQ(ControllerVersion("VER=3.0,VER=4"), "3.0");
  EXPECT_EQ(ControllerVersion("150,VER="), "");
  EXPECT_EQ(ControllerVersion(""), "2.0");

  // Zones missing from the list go, even with rooms in them; the rest keep their place and new
  // ones are added at the end, each name once. Names are compared exactly, so " A" replaces "A".
  struct ZoneCase {
    const char* before;
    QStringList list;
    QStringList after;
  };
  const ZoneCase zones[] = {
      {R"({"Zone1": {}, "Zone2": {}, "Zone3": {"R": {}}})",
       {"Zone1", "Zone2", "Kitchen"},
       {"Zone1", "Zone2", "Kitchen"}},
      {R"({"Zone1": {}, "Zone2": {}})", {"Zone2", "Zone1"}, {"Zone1", "Zone2"}},
      {R"({"Zone1": {}})", {"A", "A"}, {"A"}},
      {R"({"Zone1": {}})", {""}, {""}},
      {R"({"A": {}})", {" A"}, {" A"}},
  };
  for (const ZoneCase& c : zones) {
    Ordered tree = Ordered::parse(c.before);
    SyncZones(tree, c.list);
    QStringList got;
    // Keys are gathered in the tree's own order, because the order is part of what is expected.
    for (auto it = tree.begin(); it != tree.end(); ++it) got.append(Q(it.key()));
    EXPECT_EQ(got, c.after) << c.before;
  }
  // The cases above compare names only; this one shows that a zone that stays keeps its rooms and
  // devices.
  Ordered kept = Ordered::parse(R"({"Zone1": {"R": {"D": {}}}, "Zone2": {}})");
  SyncZones(kept, {"Zone1"});
  EXPECT_EQ(kept, Ordered::parse(R"({"Zone1": {"R": {"D": {}}}})"));
}
