// The Sonos links dialog on its real designer file, opened from the main window's port
// table: scheme clicks through the ring, typed links, Copy and Paste between devices,
// Close storing into the device it was opened on, and the saved project.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/crypto/fernet.h"
#include "device_fixture.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "support/test_support.h"

namespace {

const QStringList kRing = {"x-rincon-mp3radio://", "x-sonosapi-radio://", "x-sonosapi-stream://", "hls-radio://",
                           "x-file-cifs://",       "x-sonos-spotify://",  "x-sonos-http://"};

class SonosDialog : public fixture::PortFixture {
 protected:
  void SetUp() override {
    PortFixture::SetUp();
    son->Copy_Str.clear();
  }

  QTableWidget* Links() { return W<QTableWidget>(son, "Port"); }
  QString Cell(int row, int column) {
    QTableWidgetItem* item = Links()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  QString Opt() { return Q(Param("channel")["OPT"].get<std::string>()); }
  QString OptOf(const QString& device) {
    return Q(PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)][S(device)]["INST"]["channel"]["OPT"]
                 .get<std::string>());
  }

  // Opens the dialog as the installer does: a click on the option cell of `channel`.
  void Open() {
    const int row = RowOf(QStringLiteral("channel"));
    QTableWidgetItem* cell = Port()->item(row, 3);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->text(), "son");
    QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(cell).center());
    ASSERT_TRUE(son->isVisible());
  }
  void ClickCell(int row, int column) {
    QTest::mouseClick(Links()->viewport(), Qt::LeftButton, {},
                      Links()->visualRect(Links()->model()->index(row, column)).center());
  }
  void Press(const char* button) { QTest::mouseClick(W<QPushButton>(son, button), Qt::LeftButton); }

  // Clicks a link cell, which opens its editor, puts the text in and ends the edit.
  void TypeLink(int row, const QString& text) {
    ClickCell(row, 2);
    auto* editor = qobject_cast<QLineEdit*>(fixture::OpenEditor(Links()));
    ASSERT_NE(editor, nullptr) << "no editor on row " << row;
    editor->selectAll();
    if (text.contains(QRegularExpression(QStringLiteral("[^ -~]")))) {
      editor->setText(text);  // white space and letters that key presses would not type here
    } else {
      QTest::keyClick(editor, Qt::Key_Delete);
      QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits queued
    ASSERT_EQ(fixture::OpenEditor(Links()), nullptr);
  }

  // Spoils the main window's option cell quietly; a redraw of the main window brings it back.
  void StaleMainCell() {
    M().Changing = true;
    Port()->item(RowOf(QStringLiteral("channel")), 3)->setText(QStringLiteral("stale"));
    M().Changing = false;
  }
  bool MainRedrawn() { return Port()->item(RowOf(QStringLiteral("channel")), 3)->text() == "son"; }
};

}  // namespace

TEST_F(SonosDialog, DrawsTheStoredLinksAsLabelSchemeAndLinkCells) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|x-sonosapi-radio://a/b,own://c,broken"}});
  Open();
  EXPECT_EQ(Cell(0, 0), "NUM");
  EXPECT_EQ(Cell(0, 1), "TYPE");
  EXPECT_EQ(Cell(0, 2), "LINK");
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Cell(r, 0), QString::number(r));
    EXPECT_EQ(Links()->item(r, 0)->flags(), Qt::ItemFlags());
    EXPECT_EQ(Links()->item(r, 0)->background().color(), MENU);
    EXPECT_EQ(Links()->item(r, 1)->flags(), Qt::ItemFlags());
    EXPECT_TRUE(Links()->item(r, 2)->flags() & Qt::ItemIsEditable);
  }
  EXPECT_EQ(Cell(1, 1), "x-sonosapi-radio://");
  EXPECT_EQ(Cell(1, 2), "a/b");
  EXPECT_EQ(Cell(2, 1), "own://");
  EXPECT_EQ(Cell(2, 2), "c");
  EXPECT_EQ(Cell(3, 1), "x-rincon-mp3radio://");
  EXPECT_EQ(Cell(3, 2), "");
  EXPECT_EQ(Links()->columnWidth(0), 40);
  EXPECT_EQ(Links()->columnWidth(1), 150);
  EXPECT_EQ(Links()->columnWidth(2), Links()->width() - 193);
  EXPECT_FALSE(son->Changing);
}

// Strings in, the string Close stores, byte for byte; Close also redraws the main window.
TEST_F(SonosDialog, CloseStoresTheListAsDrawn) {
  QStringList eleven;
  for (int i = 1; i <= 11; ++i) eleven << QStringLiteral("hls-radio://h%1").arg(i);
  const struct {
    QString in, out;
  } cases[] = {
      {"son|", "son|"},
      {"son|x-rincon-mp3radio://radio.example/a.mp3,x-sonos-http://b",
       "son|x-rincon-mp3radio://radio.example/a.mp3,x-sonos-http://b"},
      {"son|own-scheme://kept", "son|own-scheme://kept"},
      {"son|a//b//c", "son|a//b"},
      {"son|no separator,x-file-cifs://srv/share", "son|x-file-cifs://srv/share"},
      {"son|" + eleven.join(','), "son|" + eleven.mid(0, 10).join(',')},
      {"son|hls-radio://x|tail", "son|hls-radio://x"},
      {"son|Радио://Маяк", "son|Радио://Маяк"},
  };
  Add("+Player Sonos");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    Given("channel", {{"OPT", c.in.toUtf8().constData()}});
    Open();
    StaleMainCell();
    Press("Close");
    EXPECT_FALSE(son->isVisible());
    EXPECT_EQ(Opt(), c.out);
    EXPECT_TRUE(MainRedrawn());
  }
}

TEST_F(SonosDialog, SchemeClicksStepThroughTheRingAndSaveEachTime) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|x-rincon-mp3radio://radio/a"}});
  Open();
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    StaleMainCell();
    ClickCell(1, 1);
    EXPECT_EQ(Cell(1, 1), kRing[n % 7]);
    EXPECT_EQ(Links()->item(1, 1)->flags(), Qt::ItemFlags());
    EXPECT_EQ(Opt(), "son|" + kRing[n % 7] + "radio/a");
    EXPECT_TRUE(MainRedrawn());
  }
  // A row without a link shows the new scheme, but is no entry and is gone after a reopen.
  ClickCell(2, 1);
  ClickCell(2, 1);
  EXPECT_EQ(Cell(2, 1), "x-sonosapi-stream://");
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://radio/a");
  // A row number and the heading row change no cell, yet the table is saved.
  Param("channel")["OPT"] = "son|elsewhere://x";
  ClickCell(4, 0);
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://radio/a");
  ClickCell(0, 1);
  EXPECT_EQ(Cell(0, 1), "TYPE");
  Press("Close");
  Open();
  EXPECT_EQ(Cell(2, 1), "x-rincon-mp3radio://");
}

TEST_F(SonosDialog, AnUnknownSchemeIsKeptUntilItsFirstClick) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|own-scheme://x,hls-radio://y"}});
  Open();
  EXPECT_EQ(Cell(1, 1), "own-scheme://");
  ClickCell(1, 1);
  EXPECT_EQ(Cell(1, 1), "x-rincon-mp3radio://");
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://x,hls-radio://y");
}

// What the installer types is cleaned as the edit ends and stored by the next click or Close.
TEST_F(SonosDialog, TypedLinksAreCleanedInTheirCellAndStoredByTheNextSave) {
  const struct {
    const char* typed;
    const char* cell;
  } cases[] = {
      {"x-rincon-mp3radio://abc/def", "abc/def"},
      {"a//b//c", "c"},
      {"abc:8000/x", "abc8000/x"},
      {"[x], {y} | z", "xyz"},
      {"pasted\nwith\tbreaks\r\n", "pastedwithbreaks"},
      {"host/a/ /b", "b"},  // the removed blank must not leave "//" in the link
      {"Радио Маяк", "РадиоМаяк"},
  };
  Add("+Player Sonos");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Given("channel", {{"OPT", "son|"}});
    Open();
    ClickCell(3, 1);  // row 3 now "x-sonosapi-radio://"
    TypeLink(3, QString::fromUtf8(c.typed));
    EXPECT_EQ(Cell(3, 2), QString::fromUtf8(c.cell));
    EXPECT_TRUE(Links()->item(3, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Cell(3, 1), "x-sonosapi-radio://");
    EXPECT_FALSE(son->Changing);
    EXPECT_EQ(Opt(), "son|");  // the click on the cell saved the table as it was before the edit
    Press("Close");
    EXPECT_EQ(Opt(), "son|x-sonosapi-radio://" + QString::fromUtf8(c.cell));
  }
}

TEST_F(SonosDialog, EmptiedRowsAreLeftOutAndTheRestPacksFromRowOne) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|"}});
  Open();
  TypeLink(2, QStringLiteral("two"));
  TypeLink(5, QStringLiteral("five"));
  Press("Close");
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://two,x-rincon-mp3radio://five");
  Open();
  EXPECT_EQ(Cell(1, 2), "two");
  EXPECT_EQ(Cell(2, 2), "five");
  // A link that cleans to nothing empties its row; the row keeps its place until a reopen.
  TypeLink(1, QStringLiteral("only//"));
  EXPECT_EQ(Cell(1, 2), "");
  ClickCell(7, 0);
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://five");
  EXPECT_EQ(Cell(2, 2), "five");
  Press("Close");
  Open();
  EXPECT_EQ(Cell(1, 2), "five");
}

TEST_F(SonosDialog, CopyAndPasteCarryTheListToAnotherDevice) {
  const QString first = Add("+Player Sonos");
  const QString second = Add("+Player Sonos");
  ASSERT_NE(first, second);
  PROJECT.Device_Cur = first;
  M().Show();
  Given("channel", {{"OPT", "son|hls-radio://one,x-file-cifs://two"}});
  Open();
  TypeLink(3, QStringLiteral("unsaved"));
  Press("Copy");
  EXPECT_EQ(son->Copy_Str, "son|hls-radio://one,x-file-cifs://two");  // what is stored, not the table
  Press("Close");
  EXPECT_EQ(OptOf(first), "son|hls-radio://one,x-file-cifs://two,x-rincon-mp3radio://unsaved");

  PROJECT.Device_Cur = second;
  M().Show();
  ASSERT_EQ(Opt(), "son|");
  Open();
  StaleMainCell();
  Press("Paste");
  EXPECT_EQ(OptOf(second), "son|hls-radio://one,x-file-cifs://two");
  EXPECT_EQ(Cell(1, 2), "one");
  EXPECT_EQ(Cell(2, 1), "x-file-cifs://");
  EXPECT_FALSE(MainRedrawn());  // Paste stores without redrawing the main window
  Press("Close");
  EXPECT_EQ(OptOf(second), "son|hls-radio://one,x-file-cifs://two");
  EXPECT_EQ(son->Copy_Str, "son|hls-radio://one,x-file-cifs://two");  // kept across openings
}

TEST_F(SonosDialog, PasteWithNothingCopiedOnlyRedrawsAndDropsTheUnsavedEdit) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|hls-radio://kept"}});
  Open();
  TypeLink(1, QStringLiteral("edited"));
  Press("Paste");
  EXPECT_EQ(Cell(1, 2), "kept");
  EXPECT_EQ(Opt(), "son|hls-radio://kept");
}

// A controller message may make another device current while the dialog is open: every
// save still goes to the device the dialog was opened on.
TEST_F(SonosDialog, SavesGoToTheDeviceOpenedOnNotTheOneCurrentNow) {
  const QString first = Add("+Player Sonos");
  const QString second = Add("+Player Sonos");
  PROJECT.Device_Cur = first;
  M().Show();
  Open();
  PROJECT.Device_Cur = second;
  M().Show();
  TypeLink(1, QStringLiteral("mine"));
  ClickCell(1, 1);
  EXPECT_EQ(OptOf(first), "son|x-sonosapi-radio://mine");
  Press("Copy");
  EXPECT_EQ(son->Copy_Str, "son|x-sonosapi-radio://mine");
  Press("Close");
  EXPECT_EQ(OptOf(first), "son|x-sonosapi-radio://mine");
  EXPECT_EQ(OptOf(second), "son|");
}

// Close always ends the dialog: a gone device or parameter, or a broken option string,
// is traced and nothing is stored.
TEST_F(SonosDialog, CloseNeverTrapsAndStoresNothingWhenTheTargetIsBroken) {
  auto zone = [this]() -> Ordered& { return PROJECT.Devices["Zone1"]; };
  const struct {
    const char* name;
    std::function<void(const QString&)> spoil;
  } cases[] = {
      {"device gone", [&](const QString& dev) { zone()["Kitchen"].erase(S(dev)); }},
      {"parameter gone", [&](const QString& dev) { zone()["Kitchen"][S(dev)]["INST"].erase("channel"); }},
      {"room gone", [&](const QString&) { zone().erase("Kitchen"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rooms("Zone1", {"Kitchen"});
    const QString dev = Add("+Player Sonos");
    Given("channel", {{"OPT", "son|hls-radio://a"}});
    Open();
    c.spoil(dev);
    const std::string before = PROJECT.Devices.dump();
    testing::internal::CaptureStdout();
    Press("Close");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Traceback"), std::string::npos);
    EXPECT_FALSE(son->isVisible());
    EXPECT_EQ(PROJECT.Devices.dump(), before);
  }
}

TEST_F(SonosDialog, AnOptionWithoutBarShowsTheHeadingOnlyAndIsNeverOverwritten) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|hls-radio://a"}});
  Open();
  // The port table opens only "son" options; the string can lose its "|" behind the dialog.
  Param("channel")["OPT"] = "hls-radio://no bar";
  testing::internal::CaptureStdout();
  son->Init();
  EXPECT_EQ(Cell(0, 2), "LINK");
  EXPECT_EQ(Cell(1, 0), "<none>");
  ClickCell(1, 1);
  EXPECT_EQ(Opt(), "hls-radio://no bar");
  Press("Close");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_FALSE(son->isVisible());
  EXPECT_EQ(Opt(), "hls-radio://no bar");
  EXPECT_FALSE(son->Changing);
  // A Paste of a proper list repairs it.
  son->Copy_Str = QStringLiteral("son|hls-radio://fixed");
  son->Init();
  Press("Paste");
  EXPECT_EQ(Opt(), "son|hls-radio://fixed");
  EXPECT_EQ(Cell(1, 2), "fixed");
}

TEST_F(SonosDialog, AMalformedEntryIsTracedAndTheGoodOnesSurviveClose) {
  Add("+Player Sonos");
  Given("channel", {{"OPT", "son|junk entry,hls-radio://good"}});
  testing::internal::CaptureStdout();
  Open();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("junk entry"), std::string::npos) << out;
  EXPECT_EQ(Cell(1, 2), "");
  EXPECT_EQ(Cell(2, 2), "good");
  Press("Close");
  EXPECT_EQ(Opt(), "son|hls-radio://good");
}

TEST_F(SonosDialog, OpenedWithoutCurrentDeviceItClosesAndStoresNothing) {
  PROJECT.Device_Cur.reset();
  testing::internal::CaptureStdout();
  son->Init();
  EXPECT_TRUE(son->isVisible());
  EXPECT_EQ(Cell(1, 0), "<none>");
  Press("Close");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_FALSE(son->isVisible());
}

// The sample library beside the program: its Sonos player opens the dialog on "son|".
class SonosSample : public SonosDialog {
 protected:
  void FillTables() override { LoadLibrary(); }
};

TEST_F(SonosSample, TheLibraryPlayerStartsEmptyAndTakesALink) {
  Add("+Sonos Плеер");
  ASSERT_EQ(Opt(), "son|");
  Open();
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(Cell(r, 1), "x-rincon-mp3radio://") << r;
  Press("Close");
  EXPECT_EQ(Opt(), "son|");
  Open();
  TypeLink(1, QStringLiteral("x-rincon-mp3radio://stream.example:8000/live"));
  Press("Close");
  EXPECT_EQ(Opt(), "son|x-rincon-mp3radio://stream.example8000/live");
}

// Links stored by the dialog survive a saved project: Python reads the same string from the
// file, and the dialog shows them again after the file is opened.
TEST_F(SonosDialog, SavedProjectKeepsTheLinksAndPythonReadsThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray previousAppData = qgetenv("APPDATA");
  qputenv("APPDATA", dir.path().toLocal8Bit());
  QDir().mkpath(AppDataPath());
  QByteArray raw(32, '\0');
  for (char& b : raw) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
  const QString key = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
  Fernet cipher(key);
  FAR = &cipher;
  const QString path = dir.filePath(QStringLiteral("links.lumoknx"));
  files::SetFileDialog(
      [&](files::FileDialogKind, QWidget*, const QString&, const QString&, const QString&) { return path; });

  const QString dev = Add("+Player Sonos");
  Open();
  TypeLink(1, QStringLiteral("Радио/поток"));
  ClickCell(2, 1);
  ClickCell(2, 1);
  TypeLink(2, QStringLiteral("x-sonos-http://a,b"));
  Press("Close");
  const QString stored = Opt();
  EXPECT_EQ(stored, "son|x-rincon-mp3radio://Радио/поток,x-sonosapi-stream://ab");

  M().Save_Clicked();
  EXPECT_EQ(M().findChild<QLabel*>(QStringLiteral("State"))->text(), "Сохранено");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto r =
      testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/project_file_peer.py")),
                              {QStringLiteral("read"), key}, file.readAll());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const Ordered report = Ordered::parse(r.out.toStdString());
  EXPECT_EQ(Q(report["devices"]["Zone1"]["Kitchen"][S(dev)]["INST"]["channel"]["OPT"].get<std::string>()), stored);

  PROJECT.Devices = Ordered::object();
  M().Open_Clicked();
  PROJECT.Station_Cur = QStringLiteral("Zone1");
  PROJECT.Room_Cur = QStringLiteral("Kitchen");
  PROJECT.Device_Cur = dev;
  M().Show();
  EXPECT_EQ(Opt(), stored);
  Open();
  EXPECT_EQ(Cell(1, 2), "Радио/поток");
  EXPECT_EQ(Cell(2, 1), "x-sonosapi-stream://");
  Press("Close");
  EXPECT_EQ(Opt(), stored);

  files::SetFileDialog(nullptr);
  FAR = nullptr;
  qputenv("APPDATA", previousAppData);
}
