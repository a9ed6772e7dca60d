// The upload: password rules, the printed map text against Python's repr, and the "UP"
// and "DL" messages as the controller stand-in receives them.

#include <QMessageBox>
#include <QTimer>

#include "core/link/upload_message.h"
#include "gui/main/controls.h"
#include "link_fixture.h"

using namespace link_test;
using upload_message::PasswordAllowed;
using upload_message::PrintedMapText;

namespace {

// Python's repr of the record, with the apostrophes turned into double quotes.
QByteArray PythonMapText(const Ordered& record) {
  const QByteArray line = "J " + QByteArray::fromStdString(record.dump(-1, ' ', true)) + "\n";
  const auto r = testing_support::Python(testing_support::SourcePath("tests/peers/repr_peer.py"), {}, line);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The peer answers in hex, which keeps line breaks and non-ASCII bytes intact on the way back.
  QByteArray text = QByteArray::fromHex(r.out.trimmed());
  // Replaces apostrophes inside the texts too, not just the quoting ones: "it's" comes out as
  // "it"s".
  text.replace('\'', '"');
  return text;
}

// Texts that take every path of the printed form.
Ordered TrickyTree() {
  // The first three texts cover Python's choice of quotes: repr uses double quotes for a text with
  // an apostrophe and no double quote, and single quotes otherwise, with a backslash before an
  // apostrophe inside. The others mix characters repr escapes, such as the no-break space or the
  // zero-width space, with printable ones it leaves alone, such as Cyrillic and the emoji.
  Ordered tree = Ordered::object();
  Ordered inst = Ordered::object();
  const char* const options[] = {"it's",
                                 "a'b\"c",
                                 "say \"hi\"",
                                 "line\nfeed\ttab\rcr",
                                 "back\\slash",
                                 "no\u00a0break",
                                 "soft\u00adhyphen",
                                 "Кириллица",
                                 "del\x7f",
                                 "bell\x07",
                                 "zero\u200bwidth",
                                 "emoji \U0001F600",
                                 "private\ue000",
                                 "é"};
  int i = 0;
  for (const char* o : options) {
    Ordered p = Ordered::object();
    p["SET"] = "1/2/3";
    p["STATE"] = "";
    p["OPT"] = o;
    // Every text becomes a device of its own, p0 to p13, so a mismatch can be traced to one text.
    inst["p" + std::to_string(i++)] = p;
  }
  tree["Zone1"]["Комната 1"]["Лампа"]["CODE"] = "L";
  tree["Zone1"]["Комната 1"]["Лампа"]["INST"] = inst;
  // An empty room and, below, an empty zone make sure that empty maps are printed at both depths.
  tree["Zone1"]["Пустая"] = Ordered::object();
  tree["Zone2"] = Ordered::object();
  return tree;
}

}  // namespace

// Six characters are the minimum: "Ab1cd" fails and "Ab1cde" passes. A digit, a capital and a
// small letter must all be present, and any character outside Latin letters and digits refuses the
// password, including letters such as "é".
TEST(Upload, PasswordRules) {
  struct Case {
    const char* password;
    bool allowed;
  };
  const Case cases[] = {
      {"Ab1cd", false},   {"Ab1cde", true},  {"", false},        {"ABC123", false},
      {"abcDEF", false},  {"abc123", false}, {"Ab1 cde", false}, {"Ab1-cde", false},
      {"Ab1_cde", false}, {"Ab1cdЖ", false}, {"Ab1cdé", false},  {"Zz9Zz9Zz9Zz9Zz9Zz9Zz9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordAllowed(QString::fromUtf8(c.password)), c.allowed) << c.password;
}

TEST(Upload, PrintedMapTextMatchesPythonRepr) {
  const Ordered cases[] = {
      Ordered::object(),
      Ordered::parse(R"({"Zone1": {"Комната 1": {}}})"),
      TrickyTree(),
  };
  for (const Ordered& c : cases) EXPECT_EQ(PrintedMapText(c), PythonMapText(c)) << c.dump();
  // The literal bytes from here on hold the format in place without relying on the Python peer.
  EXPECT_EQ(PrintedMapText(Ordered::parse(R"({"Zone1": {"Комната 1": {}}})")),
            QByteArray("{\"Zone1\": {\"Комната 1\": {}}}"));
  // The apostrophe-only text travels between double quotes with bare double quotes inside.
  EXPECT_EQ(PrintedMapText(Ordered::parse(R"({"k": "it's"})")), QByteArray(R"({"k": "it"s"})"));
  EXPECT_EQ(PrintedMapText(Ordered::parse(R"({"k": "a\u00a0b\nc\\"})")), QByteArray(R"({"k": "a\xa0b\nc\\"})"));
}

TEST_F(LinkTest, UploadSendsTheProjectAsPrintedMapText) {
  StartPeer(Script({}));
  PROJECT.Devices = TrickyTree();
  // Holds an entry for one of the project's rooms only, with a device the project does not have,
  // so the upload has something to reconcile.
  PROJECT.Ts = Ordered::parse(R"({"Zone1.Комната 1": {"NAME": "Свой 'Titel'", "VIS": "no", "DEV": {"Old": "no"}}})");
  PROJECT.Pics = QByteArray("Zone1.Пустая{FILE}\x89PNG\x00\xff", 22);
  ConnectTo(ip);
  ASSERT_TRUE(uploader->Linked());
  Line("Pass")->setText("Geheim12");
  Line("KNX_IP")->setText("IP:10.0.0.7");
  main->Up_Clicked();
  EXPECT_EQ(Status(), QStringLiteral("Загружаю..."));
  ASSERT_TRUE(WaitForReceived(1));

  // The main window's pages record is the reconciled one, and that is what travels.
  EXPECT_EQ(PROJECT.Ts, pages->Ts_);
  EXPECT_EQ(PROJECT.Ts["Zone1.Комната 1"]["NAME"], "Свой 'Titel'");
  // This room was not in the record given above; reconciling added it with an empty device map.
  EXPECT_EQ(PROJECT.Ts["Zone1.Пустая"]["DEV"], Ordered::object());
  // Built after the upload, because PROJECT.Ts has changed since it was set and the message
  // carries the changed record.
  const QByteArray expected = "UP{SPLIT}Geheim12{SPLIT}IP:10.0.0.7{SPLIT}" + PythonMapText(PROJECT.Devices) +
                              "{SPLIT}" + PythonMapText(PROJECT.Ts) + "{SPLIT}" + PROJECT.Pics;
  EXPECT_EQ(Received()[0], expected);
}

TEST_F(LinkTest, EmptyPictureStoreEndsTheUploadWithTheSeparator) {
  StartPeer(Script({}));
  ConnectTo(ip);
  Line("Pass")->setText("Geheim12");
  main->Up_Clicked();
  ASSERT_TRUE(WaitForReceived(1));
  // The brace closes the pages record; the separator is sent even though nothing follows it.
  EXPECT_TRUE(Received()[0].endsWith("}{SPLIT}"));
}

TEST_F(LinkTest, RefusedPasswordShowsTheBoxAndSendsNothing) {
  StartPeer(Script({}));
  ConnectTo(ip);
  ASSERT_TRUE(uploader->Linked());
  PROJECT.Devices["Zone1"]["Küche"] = Ordered::object();
  Line("Pass")->setText("Ab1cd");
  // A marker text: if it is still there afterwards, the refused upload never touched the status
  // line.
  State(QStringLiteral("vorher"));
  QString text, info, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Set up before the click, because the error box blocks Up_Clicked until it is closed. The
  // details are copied first, as the box is gone by the time of the checks.
  QTimer::singleShot(100, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    text = box->text();
    info = box->informativeText();
    title = box->windowTitle();
    icon = box->icon();
    box->accept();
  });
  main->Up_Clicked();
  EXPECT_EQ(text, QStringLiteral("Ошибка"));
  EXPECT_EQ(info, QStringLiteral("Пароль должен содержать цифры, заглавные и прописные латинские символы и быть "
                                 "длиной не менее 6 символов"));
  EXPECT_EQ(title, "LumoController");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(Status(), "vorher");
  EXPECT_TRUE(PROJECT.Ts.contains("Zone1.Küche")) << "the record is reconciled all the same";
  // Gives a message sent by mistake time to arrive, so that the empty list means something.
  QTest::qWait(300);
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(LinkTest, LargeUploadArrivesWhole) {
  StartPeer(Script({}));
  ConnectTo(ip);
  Line("Pass")->setText("Geheim12");
  PROJECT.Devices["Zone1"]["R"] = Ordered::object();
  // 6 MiB, far more than one read from a socket returns, so the message has to be put together
  // from many pieces.
  QByteArray png(6 * 1024 * 1024, '\0');
  for (int i = 0; i < png.size(); ++i) png[i] = static_cast<char>(i * 7);
  PROJECT.Pics = "Zone1.R{FILE}" + png;
  main->Up_Clicked();
  ASSERT_TRUE(WaitUntil([&] { return Received().size() == 1; }, 20000));
  EXPECT_TRUE(Received()[0].endsWith("{SPLIT}" + PROJECT.Pics));
  // The connection must outlast the large message.
  EXPECT_TRUE(uploader->Linked());
}

// The upload sends the picture store as the download left it: a picture of a room that the
// project no longer holds travels too, and the store is the same afterwards, whether the
// password is refused or sent.
TEST_F(LinkTest, UploadSendsTheDownloadedPictureStoreUnchanged) {
  const QByteArray tree = R"({"Zone1": {"Кухня": {}}})";
  // The explicit lengths are needed because the first picture contains a zero byte, at which a
  // plain C string would end. Zone9 is missing from the tree above, which makes its picture the
  // orphaned one.
  const QByteArray pics = "Zone9.Снесено{FILE}" + QByteArray("\x89PNG\r\n\x1a\n\xff\x00old", 13) +
                          "{PIC}Zone1.Кухня{FILE}" + QByteArray("\x89PNG\r\n\x1a\nkitchen", 15);
  StartPeer(Script(
      {{"on_message", QJsonObject{{"DL", QJsonArray{Send(Fields({"DL", tree.constData(), "{}", Hex(pics)}))}}}}}));
  ConnectTo(ip);
  ASSERT_TRUE(uploader->Linked());
  main->Dl_Clicked();
  ASSERT_TRUE(WaitUntil([&] { return Status() == QStringLiteral("Скачано с устройства"); }, 10000));
  ASSERT_EQ(PROJECT.Pics, pics);

  Line("Pass")->setText("Ab1cd");
  // Closes the password error box, which otherwise would keep Up_Clicked from returning.
  QTimer::singleShot(100, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  main->Up_Clicked();
  EXPECT_EQ(PROJECT.Pics, pics) << "refused password";
  QTest::qWait(300);
  EXPECT_EQ(Received().size(), 1) << "only the DL request";

  Line("Pass")->setText("Geheim12");
  Line("KNX_IP")->setText("IP:10.0.0.7");
  main->Up_Clicked();
  ASSERT_TRUE(WaitForReceived(2));
  EXPECT_EQ(PROJECT.Pics, pics);
  // The pages record holds no entry for the missing room, although its picture stays in the store
  // and is sent.
  EXPECT_FALSE(PROJECT.Ts.contains("Zone9.Снесено"));
  const QByteArray expected = "UP{SPLIT}Geheim12{SPLIT}IP:10.0.0.7{SPLIT}" + PythonMapText(PROJECT.Devices) +
                              "{SPLIT}" + PythonMapText(PROJECT.Ts) + "{SPLIT}" + pics;
  // Index 1, since the download request was the first message received.
  EXPECT_EQ(Received()[1], expected);
}
