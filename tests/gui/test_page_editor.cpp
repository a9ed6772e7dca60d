// The page editor on its real designer file: opening, drawing, table edits by real clicks
// and keys, room pictures through the file dialog, Upload, and the saved project read by Python.

#include <dlfcn.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/formats/json_text.h"
#include "core/model/page_rules.h"
#include "core/model/room_picture.h"
#include "files_fixture.h"
#include "gui/kit/appearance.h"
#include "gui/pages/ts_window.h"

namespace {

using files_fixture::FilesTest;
using testing_support::Eventually;

Ordered J(const char* text) { return Ordered::parse(text); }

// What a message box showed before the test closed it.
struct Shown {
  QString text, title, style;
  // The symbol inside the box, while iconSet below is about the window icon; the tests expect the
  // first to be missing and the second to be present.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool iconSet = false;
  // Stays 0 when no box came up. With several boxes the other fields describe the last one, so
  // tests check the count as well.
  int count = 0;
};

// Answers every message box that comes up while `run` runs.
Shown WithBoxes(const std::function<void()>& run) {
  Shown shown;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Nothing modal is up yet, or the modal widget is not a message box: the next tick looks
    // again.
    if (!box) return;
    shown.text = box->text();
    shown.title = box->windowTitle();
    shown.style = box->styleSheet();
    shown.icon = box->icon();
    shown.iconSet = !box->windowIcon().isNull();
    ++shown.count;
    // Ends the box's event loop and lets `run` go on, so the fields have to be copied before this.
    box->accept();
  });
  timer.start();
  run();
  return shown;
}

// Red grows with x, green with y, and blue starts again after 256 steps along the diagonal. At w =
// 828 the last column has red 827 * 255 / 828 = 254. The same size gives the same pixels, which
// lets a test build the expected picture a second time.
QImage Smooth(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
  return image;
}

// Bytes that cannot be read as an image give QSize(), which is (-1, -1) and equals no real picture
// size, so the comparison in the test fails cleanly.
QSize PngSize(const QByteArray& png) {
  QBuffer buffer;
  // The data goes in before open, because QBuffer ignores setData while it is open.
  buffer.setData(png);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  return reader.canRead() ? reader.size() : QSize();
}

class PageEditor : public FilesTest {
 protected:
  // The base fixture comes first and the editor is built on top of it; the device tree is filled
  // in before a test opens the editor. Tests that need other devices or stored pages change
  // PROJECT before calling Open.
  void SetUp() override {
    FilesTest::SetUp();
    editor = std::make_unique<::Ts>();
    ts = editor.get();
    // Device records as opening a file expects them: a code and no parameters.
    const char* d = R"({"CODE": "x", "INST": {}})";
    // The tree is zone, room, device. It holds the awkward cases on purpose: one room name in two
    // zones, a room without devices, and names with dots. Page keys join zone and room with a dot,
    // so "Этаж" and "A.B" give "Этаж.A.B", which cannot be split back at a dot without knowing the
    // tree.
    PROJECT.Devices = J(R"({"Zone1": {"Кухня": {"L1": {}, "L2": {}}, "Bad": {}},
                         "Zone2": {"Кухня": {"T": {}}},
                         "Этаж": {"A.B": {"d.1": {}}}})");
    for (auto& zone : PROJECT.Devices)
      for (auto& room : zone)
        for (auto& device : room) device = J(d);
  }
  void TearDown() override {
    // The raw pointer is cleared before the editor it points to is deleted, and the base fixture
    // goes last, in the reverse order of SetUp.
    ts = nullptr;
    editor.reset();
    FilesTest::TearDown();
  }

  // Row 0 holds the headings as ordinary cells; row 1 has the page title in column 0 and the
  // yes/no visibility in column 1.
  QTableWidget* Name() { return W<QTableWidget>(editor.get(), "Name"); }
  // Row 0 holds the headings here too, so entries start at row 1 and camera n sits in row n. The
  // same table serves devices, camera links and favourites, depending on the page chosen.
  QTableWidget* Port() { return W<QTableWidget>(editor.get(), "Port"); }
  QListWidget* Room() { return W<QListWidget>(editor.get(), "Room"); }
  QLabel* Pic() { return W<QLabel>(editor.get(), "Pic"); }

  // With no rooms in the tree TS_Click raises a modal box, so such a test has to call it inside
  // WithBoxes instead. A failed ASSERT here leaves this helper but not the calling test, which
  // runs on; the same goes for Choose and Type.
  void Open() {
    main->TS_Click();
    ASSERT_TRUE(editor->isVisible());
  }
  void Choose(const QString& key) {
    // Exact matching matters because keys can begin alike: "Избранное" must not also find
    // "Избранное X.Зал".
    const auto found = Room()->findItems(key, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << key.toStdString();
    // Item views take mouse events on their viewport, and visualItemRect is given in the
    // viewport's coordinates.
    QTest::mouseClick(Room()->viewport(), Qt::LeftButton, {}, Room()->visualItemRect(found[0]).center());
    ASSERT_EQ(Room()->currentItem()->text(), key);
  }
  static void Click(QTableWidget* table, int row, int column) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, column)).center());
  }
  // Clicks a cell, which opens its editor, and enters a text over it (QTest types ASCII only,
  // so the text goes in as one input and Return commits it).
  static void Type(QTableWidget* table, int row, int column, const QString& text) {
    Click(table, row, column);
    auto* line = table->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr) << "no cell editor opened";
    line->selectAll();
    // insert replaces the selected text, so the old content goes even when the new text is empty;
    // that is how a camera link gets cleared.
    line->insert(text);
    QTest::keyClick(line, Qt::Key_Return);
    // The delegate commits on a queued call and the page is drawn on a zero timer after that:
    // passes of the event loop run both, however slow the machine is; no wall-clock wait.
    for (int pass = 0; pass < 5; ++pass) QCoreApplication::processEvents();
  }
  static QStringList Column(QTableWidget* table, int column) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
      texts << (table->item(r, column) ? table->item(r, column)->text() : "<none>");
    return texts;
  }
  // A reference into the editor's own pages, not into PROJECT.Ts, so it shows an edit before
  // Upload has handed it over.
  Ordered& Page(const char* key) { return editor->Ts_[key]; }
  // A press on the editor at a point of the picture label (its own coordinates).
  void PressOnPic(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(Pic(), button, {}, at); }
  // Returns the full path, ready to be put into `answer` as the file the dialog will give back.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  QString SavePng(const char* name, int w, int h) {
    const QString path = Path(QString::fromLatin1(name));
    EXPECT_TRUE(Smooth(w, h).save(path, "PNG"));
    return path;
  }
  // Holds the path of the last file picked in the picture dialog, as UTF-8, also when the picture
  // was then refused. The next dialog starts from it.
  QString PathFile() { return AppDataPath() + "/LumoKNX.pic"; }

  std::unique_ptr<::Ts> editor;
};

TEST(PageRules, WidthsKindsAndCellTexts) {
  using namespace page_rules;
  struct W3 {
    int width;
    Widths title, device, camera;
  };
  // Both columns together leave 2 pixels of the table free: 498 + 200, 543 + 155 and 100 + 598 all
  // make 698 for a width of 700, and the pairs for 450 make 448.
  for (const W3& c : {W3{700, {498, 200}, {543, 155}, {100, 598}}, W3{450, {320, 128}, {348, 100}, {64, 384}}}) {
    EXPECT_EQ(TitleWidths(c.width).first, c.title.first) << c.width;
    EXPECT_EQ(TitleWidths(c.width).second, c.title.second) << c.width;
    EXPECT_EQ(DeviceWidths(c.width).first, c.device.first) << c.width;
    EXPECT_EQ(DeviceWidths(c.width).second, c.device.second) << c.width;
    EXPECT_EQ(CameraWidths(c.width).first, c.camera.first) << c.width;
    EXPECT_EQ(CameraWidths(c.width).second, c.camera.second) << c.width;
  }
  struct K {
    const char* key;
    PageKind kind;
  };
  // The two special pages are recognised by their whole key. "Избранное.A" is room A in a zone
  // called "Избранное", and "Камеры2.A" merely begins like the cameras page, so both are rooms.
  for (const K& k : {K{"Камеры", PageKind::Cameras}, K{"Избранное", PageKind::Favourites}, K{"Zone1.A", PageKind::Room},
                     K{"Камеры2.A", PageKind::Room}, K{"Избранное.A", PageKind::Room}, K{"Этаж.A", PageKind::Room}})
    EXPECT_EQ(KindOf(QString::fromUtf8(k.key)), k.kind) << k.key;
  // Brackets are dropped from a title and the rest is kept. "..." leaves nothing usable, and
  // nullopt tells the caller to refuse the edit rather than store an empty title.
  EXPECT_EQ(Title("Кухня (2)"), QString("Кухня 2"));
  EXPECT_EQ(Title("..."), std::nullopt);
  // Both kinds of quotes are removed, but spaces stay, the leading and trailing ones included. An
  // empty link is a valid result, unlike nullopt, which means refused.
  EXPECT_EQ(CameraLink(R"( rtsp://a/"b" 'c' )"), QString(" rtsp://a/b c "));
  EXPECT_EQ(CameraLink(""), QString(""));
  for (const char* marker : {"{FILE_VER3}", "{SPLIT}", "{PIC}", "{FILE}"})
    EXPECT_EQ(CameraLink(QString("http://x/") + marker), std::nullopt) << marker;
  // The flag is matched by exact case, so "Yes" is neither state and gives nullopt.
  EXPECT_EQ(Toggled("yes"), QString("no"));
  EXPECT_EQ(Toggled("no"), QString("yes"));
  EXPECT_EQ(Toggled("Yes"), std::nullopt);
}

TEST_F(PageEditor, RefusedWithoutRooms) {
  // Zones are present but hold no rooms, so a check for an empty tree alone would not catch this.
  PROJECT.Devices = J(R"({"Zone1": {}, "Zone2": {}})");
  const Shown shown = WithBoxes([&] { main->TS_Click(); });
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(shown.text, QStringLiteral("Нет помещений"));
  EXPECT_EQ(shown.title, QStringLiteral("Визуализация"));
  EXPECT_EQ(shown.style, QStringLiteral("font-size: 13px;"));
  EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
  EXPECT_TRUE(shown.iconSet);
  EXPECT_FALSE(editor->isVisible());
  // The refusal comes before any page is built: the editor's pages are still the empty object.
  EXPECT_EQ(editor->Ts_, Ordered::object());
}

TEST_F(PageEditor, OpensOnTheFirstRoomPageDrawnInFull) {
  // A partly filled record: L1 has no flag stored. It must be drawn as "yes", while the stored
  // "no" of L2 is kept.
  PROJECT.Ts = J(R"({"Zone1.Кухня": {"NAME": "Моя кухня", "VIS": "yes", "DEV": {"L2": "no"}}})");
  Open();
  // Room pages follow the order of the device tree, and the cameras and favourites pages come
  // after them.
  const QStringList keys{"Zone1.Кухня", "Zone1.Bad", "Zone2.Кухня", "Этаж.A.B", "Камеры", "Избранное"};
  ASSERT_EQ(Room()->count(), keys.size());
  for (int i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(Room()->item(i)->text(), keys[i]);
    EXPECT_EQ(Room()->item(i)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable) << "not editable in place";
  }
  EXPECT_EQ(Room()->currentRow(), 0);
  EXPECT_FALSE(editor->Changing);

  EXPECT_TRUE(Name()->isVisible());
  EXPECT_EQ(Column(Name(), 0), (QStringList{"название страницы в приложении", "Моя кухня"}));
  EXPECT_EQ(Column(Name(), 1), (QStringList{"отображать", "yes"}));
  EXPECT_EQ(Name()->item(0, 0)->flags(), Qt::NoItemFlags);
  EXPECT_EQ(Name()->item(0, 0)->background().color(), MENU);
  // The visibility cell is disabled, so no editor opens in it, yet a click on it still switches
  // the flag, as the next test checks.
  EXPECT_EQ(Name()->item(1, 1)->flags(), Qt::NoItemFlags);
  EXPECT_TRUE(Name()->item(1, 0)->flags() & Qt::ItemIsEditable);
  // The expected widths are worked out from the table's real width, so the check holds whatever
  // size the layout gives it.
  const auto title = page_rules::TitleWidths(Name()->width());
  EXPECT_EQ(Name()->columnWidth(0), title.first);
  EXPECT_EQ(Name()->columnWidth(1), title.second);

  EXPECT_TRUE(Port()->isVisible());
  EXPECT_EQ(Port()->y(), editor->Top);
  EXPECT_EQ(Column(Port(), 0), (QStringList{"устройство", "L1", "L2"}));
  EXPECT_EQ(Column(Port(), 1), (QStringList{"отображать", "yes", "no"}));
  EXPECT_EQ(Port()->item(1, 0)->flags(), Qt::NoItemFlags);
  EXPECT_EQ(Port()->item(1, 1)->flags(), Qt::NoItemFlags);
  const auto device = page_rules::DeviceWidths(Port()->width());
  EXPECT_EQ(Port()->columnWidth(0), device.first);
  EXPECT_EQ(Port()->columnWidth(1), device.second);
  // No picture yet: the placeholder stretched to the label.
  ASSERT_FALSE(Pic()->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(Pic()->pixmap(Qt::ReturnByValue).size(), Pic()->size());

  // A room without devices after the cameras page: the header row alone, back in its place.
  Choose("Камеры");
  // The cameras page moves this table up to where the title table stands. Coming back to a room
  // has to restore both its top and its height, or it would cover the title table.
  Choose("Zone1.Bad");
  EXPECT_EQ(Port()->rowCount(), 1);
  EXPECT_EQ(Port()->y(), editor->Top);
  EXPECT_EQ(Port()->y() + Port()->height(), editor->Bottom);
}

TEST_F(PageEditor, TitlesVisibilityAndDevicesEditedByClicks) {
  Open();
  // Visibility: a click turns it off, hides the device table, a second click turns it back.
  Click(Name(), 1, 1);
  EXPECT_EQ(Page("Zone1.Кухня")["VIS"], "no");
  EXPECT_EQ(Name()->item(1, 1)->text(), "no");
  // A hidden page offers no device flags to edit, so its table goes away until the page is visible
  // again.
  EXPECT_FALSE(Port()->isVisible());
  Click(Name(), 1, 1);
  EXPECT_EQ(Page("Zone1.Кухня")["VIS"], "yes");
  EXPECT_TRUE(Port()->isVisible());
  // Headers do nothing.
  Click(Name(), 0, 1);
  Click(Port(), 0, 1);
  EXPECT_EQ(Page("Zone1.Кухня")["VIS"], "yes");

  // The cases run in order on one page, and each starts from the title the one before left. "..."
  // is refused, so "Кухня 2" from the first case must still be there; the third shows outer spaces
  // being trimmed.
  struct TitleCase {
    const char* typed;
    const char* stored;
  };
  for (const TitleCase& c :
       {TitleCase{"Кухня (2)", "Кухня 2"}, TitleCase{"...", "Кухня 2"}, TitleCase{"  Гостиная  ", "Гостиная"}}) {
    SCOPED_TRACE(c.typed);
    Type(Name(), 1, 0, QString::fromUtf8(c.typed));
    EXPECT_EQ(Page("Zone1.Кухня")["NAME"], c.stored);
    EXPECT_EQ(Name()->item(1, 0)->text(), QString::fromUtf8(c.stored));
  }

  // A device flag; a click on the device name does nothing.
  Click(Port(), 2, 1);
  // The whole object is compared, so a click that also changed L1 would show up.
  EXPECT_EQ(Page("Zone1.Кухня")["DEV"], J(R"({"L1": "yes", "L2": "no"})"));
  EXPECT_EQ(Port()->item(2, 1)->text(), "no");
  // L2 is "no" at this point. If the click on the name switched it too, the next click would end
  // on "no" again instead of the "yes" expected below.
  Click(Port(), 2, 0);
  Click(Port(), 2, 1);
  EXPECT_EQ(Page("Zone1.Кухня")["DEV"], J(R"({"L1": "yes", "L2": "yes"})"));
  // The other pages are untouched.
  EXPECT_EQ(Page("Zone2.Кухня"), J(R"({"NAME": "Кухня 2", "VIS": "yes", "DEV": {"T": "yes"}})"));
}

TEST_F(PageEditor, CamerasPageShowsTenLinksAndStoresEditedOnes) {
  PROJECT.Ts = J(R"({"Камеры": {"1": "http://cam/1", "2": "http://cam/2"}})");
  Open();
  Choose("Камеры");
  EXPECT_FALSE(Name()->isVisible()) << "no title table on the cameras page";
  EXPECT_EQ(Port()->y(), Name()->y());
  EXPECT_EQ(Port()->y() + Port()->height(), editor->Bottom);
  // The heading row and ten links, although two are stored.
  ASSERT_EQ(Port()->rowCount(), 11);
  QStringList numbers{"номер"}, links{"mjpeg link", "http://cam/1", "http://cam/2"};
  for (int i = 1; i <= 10; ++i) numbers << QString::number(i);
  // Links that are not stored are drawn as empty cells.
  for (int i = 3; i <= 10; ++i) links << "";
  EXPECT_EQ(Column(Port(), 0), numbers);
  EXPECT_EQ(Column(Port(), 1), links);
  EXPECT_TRUE(Port()->item(5, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(Port()->item(5, 0)->flags(), Qt::NoItemFlags);
  const auto widths = page_rules::CameraWidths(Port()->width());
  EXPECT_EQ(Port()->columnWidth(0), widths.first);
  EXPECT_EQ(Port()->columnWidth(1), widths.second);
  EXPECT_EQ(Page("Камеры").size(), 2u) << "missing links are not added by drawing";

  // Row 7 is camera 7, which has no stored link yet. The edit adds that one key, with quotes
  // removed and outer spaces kept, and leaves cameras 3 to 6 and 8 to 10 out of the record.
  Type(Port(), 7, 1, R"( rtsp://"cam"/it's 7 )");
  EXPECT_EQ(Page("Камеры"), J(R"({"1": "http://cam/1", "2": "http://cam/2", "7": " rtsp://cam/its 7 "})"));
  EXPECT_EQ(Port()->item(7, 1)->text(), " rtsp://cam/its 7 ");
  // A separator would cut the upload or the project file: refused, the old text stays.
  for (const char* marker : {"{SPLIT}", "{FILE_VER3}", "{PIC}", "{FILE}"}) {
    SCOPED_TRACE(marker);
    Type(Port(), 2, 1, QString("http://x/") + marker);
    // The refusal has to show in both places: the stored link is unchanged, and the cell goes back
    // to it instead of keeping the typed text.
    EXPECT_EQ(Page("Камеры")["2"], "http://cam/2");
    EXPECT_EQ(Port()->item(2, 1)->text(), "http://cam/2");
  }
  Type(Port(), 1, 1, "");
  // Clearing a link stores an empty string under its number.
  EXPECT_EQ(Page("Камеры")["1"], "");
}

TEST_F(PageEditor, FavouritesFollowTheTreeAndExactKeysDecideThePageKind) {
  // Added before Open so that the page list includes it. The zone's name starts with the key of
  // the favourites page, which a prefix test would confuse.
  PROJECT.Devices["Избранное X"]["Зал"]["TV"] = Ordered::object();
  // Marks this room as hidden, which must take its device T out of the favourites.
  PROJECT.Ts = J(R"({"Zone2.Кухня": {"NAME": "Кухня 2", "VIS": "no", "DEV": {}}})");
  Open();
  Choose("Избранное");
  EXPECT_FALSE(Name()->isVisible());
  EXPECT_EQ(Port()->y(), Name()->y());
  // The device in the hidden room is left out; names holding "." stay whole.
  EXPECT_EQ(Column(Port(), 0),
            (QStringList{"устройство", "Zone1.Кухня.L1", "Zone1.Кухня.L2", "Этаж.A.B.d.1", "Избранное X.Зал.TV"}));
  // Row 3 is "Этаж.A.B.d.1", after the heading and the two devices of "Zone1.Кухня". Its flag is
  // stored under the whole joined name.
  Click(Port(), 3, 1);
  EXPECT_EQ(Page("Избранное")["DEV"]["Этаж.A.B.d.1"], "no");
  EXPECT_EQ(Port()->item(3, 1)->text(), "no");
  Click(Port(), 3, 0);
  EXPECT_EQ(Page("Избранное")["DEV"]["Этаж.A.B.d.1"], "no");

  // A zone whose name begins like the favourites page is a room page, picture included.
  Choose("Избранное X.Зал");
  EXPECT_TRUE(Name()->isVisible());
  EXPECT_EQ(Column(Name(), 0)[1], "Зал");
  EXPECT_EQ(Column(Port(), 0), (QStringList{"устройство", "TV"}));
  // An empty answer makes the file dialog act as cancelled; `calls` still records that it was
  // opened.
  answer.clear();
  PressOnPic(Pic()->rect().center());
  EXPECT_EQ(calls.size(), 1u) << "the picture dialog opens";
  Choose("Этаж.A.B");
  EXPECT_EQ(Column(Port(), 0), (QStringList{"устройство", "d.1"}));
}

TEST_F(PageEditor, RoomPicturesAreChosenCutScaledAndStored) {
  Open();
  // Presses that do nothing: right button, on the label's first pixel, just outside it.
  answer.clear();
  PressOnPic(Pic()->rect().center(), Qt::RightButton);
  EXPECT_TRUE(calls.empty());
  PressOnPic(QPoint(0, Pic()->height() / 2));  // the first column (QTest takes (0, 0) for the centre)
  EXPECT_TRUE(calls.empty());
  // The offset gives a point 2 pixels left of the label and 5 below its top edge. The press goes
  // to the central widget because a point outside the label cannot be sent to the label itself.
  QTest::mouseClick(editor->centralWidget(), Qt::LeftButton, {}, Pic()->geometry().topLeft() - QPoint(2, -5));
  EXPECT_TRUE(calls.empty());
  // Cameras and favourites pages have no picture.
  for (const char* page : {"Камеры", "Избранное"}) {
    Choose(page);
    PressOnPic(Pic()->rect().center());
    EXPECT_TRUE(calls.empty()) << page;
  }
  Choose("Zone1.Кухня");

  // Cancelled: nothing changes, the start-path file included.
  PressOnPic(Pic()->rect().center());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, QStringLiteral("Загрузить картинку"));
  EXPECT_EQ(calls[0].filter, QStringLiteral(".png (*.png)"));
  EXPECT_EQ(calls[0].parent, editor.get());
  EXPECT_EQ(calls[0].startPath, "");
  EXPECT_FALSE(QFile::exists(PathFile()));

  // Too small: the message, nothing stored, but the next dialog starts from it.
  for (QSize small : {QSize(827, 1000), QSize(2000, 463)}) {
    answer = SavePng("small.png", small.width(), small.height());
    const Shown shown = WithBoxes([&] { PressOnPic(Pic()->rect().center()); });
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.text, QStringLiteral("Минимальный размер 828х464"));
    EXPECT_EQ(shown.title, QStringLiteral("Изображение"));
    EXPECT_EQ(shown.style, QStringLiteral("font-size: 13px;"));
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(editor->Pics.IsEmpty());
    // The path is remembered although the picture was refused.
    EXPECT_EQ(files_fixture::ReadAll(PathFile()), answer.toUtf8());
  }

  // A picture of 1920 x 1080: cut top and bottom (with the diagnostic line), stored as PNG.
  answer = SavePng("wide.png", 1920, 1080);
  testing::internal::CaptureStdout();
  PressOnPic(Pic()->rect().center());
  const std::string out = testing::internal::GetCapturedStdout();
  // The cut keeps the 828 to 464 shape: 1920 * 464 / 828 is 1075.9, so 1075 rows stay. Of the 5
  // spare rows, 5 / 2 = 2 go at the top. The line reads x, y, width, height.
  EXPECT_NE(out.find("0 2 1920 1075\n"), std::string::npos) << out;
  // The dialog started from the small picture refused just before.
  EXPECT_EQ(calls.back().startPath, Path("small.png"));
  ASSERT_TRUE(editor->Pics.Contains("Zone1.Кухня"));
  const QByteArray first = editor->Pics.Value("Zone1.Кухня");
  EXPECT_EQ(PngSize(first), QSize(828, 464));
  EXPECT_EQ(first, files_fixture::ReadAll(AppDataPath() + "/pic.png"));
  // PNG loses nothing, so the file read back has the pixels of Smooth(1920, 1080), and scaling the
  // same pixels again must give the same bytes.
  EXPECT_EQ(first, room_picture::MakePicture(Smooth(1920, 1080)));
  ASSERT_FALSE(Pic()->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(Pic()->pixmap(Qt::ReturnByValue).size(), Pic()->size());

  // A second room, then a second picture for the first: replaced in its place.
  Choose("Zone2.Кухня");
  answer = SavePng("exact.png", 828, 464);
  PressOnPic(Pic()->rect().center());
  Choose("Zone1.Кухня");
  answer = SavePng("tall.png", 828, 1000);
  PressOnPic(Pic()->rect().center());
  // The first room was set again after the second, yet it keeps its first place in the store.
  EXPECT_EQ(editor->Pics.Keys(), (QStringList{"Zone1.Кухня", "Zone2.Кухня"}));
  EXPECT_NE(editor->Pics.Value("Zone1.Кухня"), first);
  EXPECT_EQ(PngSize(editor->Pics.Value("Zone1.Кухня")), QSize(828, 464));
  EXPECT_EQ(PngSize(editor->Pics.Value("Zone2.Кухня")), QSize(828, 464));
}

// Files refused before decoding say why, in a box like the one for a small image; content
// that only proves unreadable while decoding leaves a trace and nothing else.
TEST_F(PageEditor, RefusedPicturesSayWhy) {
  const QString peer = testing_support::SourcePath(QStringLiteral("tests/peers/picture_peer.py"));
  // Has the Python script write a file that a normal image save would not produce. The path is
  // added as the last argument, and the command is copied first because the list passed in is
  // const.
  const auto made = [&](const char* name, const QStringList& command) {
    const QString path = Path(QString::fromLatin1(name));
    const auto r = testing_support::Python(peer, QStringList(command) << path);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
  };
  const auto text = [&] {
    const QString path = Path("text.png");
    EXPECT_TRUE(files_fixture::WriteAll(path, "not a picture"));
    return path;
  };
  // Sparse: a PNG signature, then nothing up to one byte past 256 MiB.
  const auto huge = [&] {
    QFile big(Path("huge.png"));
    EXPECT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("\x89PNG\r\n\x1a\n");
    // One byte past the limit, the smallest size that has to be refused.
    EXPECT_TRUE(big.resize(room_picture::kMaxFileBytes + 1));
    return big.fileName();
  };
  struct Case {
    const char* why;
    QString file;
    const char* notice;  // nullptr: no box
  };
  // Each file breaks one rule. The GIF's 900 x 500 is above the minimum size, so its format
  // decides. 20000 x 10 is too long but has just 200,000 pixels, while 9000 x 8000 is within the
  // side limit but has 72 million. The last, 1000 x 600, passes the size checks and fails when its
  // pixels are read.
  const Case cases[] = {
      {"text named .png", text(), "Допустимые форматы PNG, JPEG и BMP"},
      {"GIF named .png", made("gif.png", {"gif", "900", "500"}), "Допустимые форматы PNG, JPEG и BMP"},
      {"over 256 MiB", huge(), "Максимальный размер файла 256 МБ"},
      {"a side over 16384", made("wide.png", {"header", "20000", "10"}), "Максимальная сторона 16384 пикселя"},
      {"over 64 megapixels", made("many.png", {"header", "9000", "8000"}), "Максимум 64 мегапикселя"},
      {"a PNG header without pixels", made("empty.png", {"header", "1000", "600"}), nullptr},
  };
  Open();
  Choose("Zone1.Bad");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    answer = c.file;
    testing::internal::CaptureStdout();
    const Shown shown = WithBoxes([&] { PressOnPic(Pic()->rect().center()); });
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.notice) {
      EXPECT_EQ(shown.count, 1);
      EXPECT_EQ(shown.text, QString::fromUtf8(c.notice));
      EXPECT_EQ(shown.title, QStringLiteral("Изображение"));
      EXPECT_EQ(shown.style, QStringLiteral("font-size: 13px;"));
      EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
      EXPECT_TRUE(shown.iconSet);
      // A refusal with a message prints nothing; a trace here would mean that decoding had been
      // tried and failed.
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(shown.count, 0);
      EXPECT_NE(out.find("Traceback"), std::string::npos) << out;
    }
    EXPECT_TRUE(editor->Pics.IsEmpty());
    // The chosen path is kept in every case, the unreadable file included.
    EXPECT_EQ(files_fixture::ReadAll(PathFile()), c.file.toUtf8());
  }
}

TEST_F(PageEditor, StoredPicturesThatCannotBeShown) {
  // The store format is the page key, {FILE}, then the picture's bytes. These bytes are no image,
  // and they are set before Open because the editor takes its pictures from the project when it
  // opens.
  PROJECT.Pics = "Zone1.Кухня{FILE}no image";
  Open();
  EXPECT_TRUE(Pic()->pixmap(Qt::ReturnByValue).isNull()) << "an empty label";
  EXPECT_NE(Pic()->text(), "Error");
  // The scratch file cannot be written: "Error" on black, the tables complete.
  editor->Pics.Set("Zone1.Кухня", room_picture::PngAtLevel(Smooth(828, 464), 6));
  // Takes away the folder the scratch picture is written to, so this valid PNG fails at the write
  // and not at decoding.
  QDir(AppDataPath()).removeRecursively();
  // Going to another page and back makes the editor draw the first page again, now with the folder
  // gone.
  Choose("Zone1.Bad");
  Choose("Zone1.Кухня");
  EXPECT_EQ(Pic()->text(), "Error");
  EXPECT_EQ(Pic()->styleSheet(), "border: 1px solid #E0E0E0; font-size: 7px; background-color: black;color: white;");
  EXPECT_EQ(Port()->rowCount(), 3);
}

TEST_F(PageEditor, UploadHandsPagesAndPicturesOverTogether) {
  // A picture of a room that is not in the tree, which Upload must drop.
  PROJECT.Pics = "Zone9.Gone{FILE}old";
  // `warned` says whether the version message is expected. The message does not stop the Upload:
  // the checks after it are the same for old and new versions. A leading space, as in " 3.0",
  // counts as an old version.
  struct Case {
    const char* version;
    bool warned;
  };
  for (const Case& c :
       {Case{"2.0", true}, Case{"", true}, Case{"3", false}, Case{"3.2.1", false}, Case{" 3.0", true}}) {
    SCOPED_TRACE(c.version);
    W<QLabel>(main.get(), "Controller_Ver")->setText(c.version);
    Open();
    Click(Name(), 1, 1);
    editor->Pics.Set("Zone1.Bad", "png-bytes");
    // The version message is modal and would hold the click forever, so the click is made inside
    // WithBoxes.
    const Shown shown = WithBoxes([&] { QTest::mouseClick(W<QPushButton>(editor.get(), "Upload"), Qt::LeftButton); });
    EXPECT_EQ(shown.count, c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_EQ(shown.text, QStringLiteral("Необходимо обновить контроллер до версии 3.0+"));
      EXPECT_EQ(shown.title, QStringLiteral("Визуализация"));
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(PROJECT.Ts, editor->Ts_);
    EXPECT_EQ(PROJECT.Ts["Zone1.Кухня"]["VIS"], "no");
    // The pictures of rooms no longer there are gone.
    EXPECT_EQ(PROJECT.Pics, "Zone1.Bad{FILE}png-bytes");
    // The next round needs a page that starts visible. With "no" left in the project, its click
    // would switch the page to "yes" and the check for "no" would fail.
    PROJECT.Ts = Ordered::object();
  }
  // The main window's record is a copy: later edits in the editor do not reach it.
  W<QLabel>(main.get(), "Controller_Ver")->setText("3.0");
  Open();
  Click(Name(), 1, 1);
  QTest::mouseClick(W<QPushButton>(editor.get(), "Upload"), Qt::LeftButton);
  editor->Ts_["Zone1.Кухня"]["NAME"] = "later";
  EXPECT_EQ(PROJECT.Ts["Zone1.Кухня"]["NAME"], "Кухня");
}

// Edited pages and two pictures: saved, read by Python, opened again identical.
TEST_F(PageEditor, SavedProjectWithPagesAndPicturesOpensAgainIdentical) {
  // New enough that Upload shows no message. The click below is made without WithBoxes, so a modal
  // box would hang the test.
  W<QLabel>(main.get(), "Controller_Ver")->setText("3.1");
  Open();
  Type(Name(), 1, 0, "Кухня большая");
  Click(Port(), 1, 1);
  answer = SavePng("one.png", 1000, 500);
  PressOnPic(Pic()->rect().center());
  Choose("Zone2.Кухня");
  answer = SavePng("two.png", 1280, 720);
  PressOnPic(Pic()->rect().center());
  Choose("Камеры");
  Type(Port(), 3, 1, "http://cam/3");
  QTest::mouseClick(W<QPushButton>(editor.get(), "Upload"), Qt::LeftButton);
  ASSERT_EQ(PROJECT.Ts["Zone1.Кухня"]["NAME"], "Кухня большая");
  // Copies taken before saving; the project is emptied later and compared with these after it is
  // opened again.
  const Ordered pages = PROJECT.Ts;
  const QByteArray pics = PROJECT.Pics;

  const QString path = Path("Страницы.lumoknx");
  answer = path;
  main->Save_Clicked();
  ASSERT_EQ(Status(), QStringLiteral("Сохранено"));
  const auto read = testing_support::Python(testing_support::SourcePath("tests/peers/project_file_peer.py"),
                                            {"read", key}, files_fixture::ReadAll(path));
  ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
  const Ordered report = Ordered::parse(read.out.toStdString());
  // Compared as text, which also covers the order of the pages and the formatting, not just equal
  // values.
  EXPECT_EQ(report["ts_text"].get<std::string>(), JsonText(pages));
  // The store holds raw PNG bytes, which JSON text cannot carry, so the script sends them as
  // base64.
  const QByteArray store = QByteArray::fromBase64(QByteArray::fromStdString(report["pics_b64"]));
  EXPECT_EQ(store, pics);
  const auto split =
      testing_support::Python(testing_support::SourcePath("tests/peers/picture_peer.py"), {"store"}, store);
  ASSERT_EQ(split.exitCode, 0) << split.err.toStdString();
  const Ordered pieces = Ordered::parse(split.out.toStdString());
  ASSERT_EQ(pieces.size(), 2u);
  const QStringList keys{"Zone1.Кухня", "Zone2.Кухня"};
  // Each piece lists the page key, width, height, image format and the SHA-256 of the picture in
  // hex.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Q(pieces[i][0]), keys[i]);
    EXPECT_EQ(pieces[i][1], 828);
    EXPECT_EQ(pieces[i][2], 464);
    EXPECT_EQ(pieces[i][3], "PNG");
    EXPECT_EQ(QByteArray::fromStdString(pieces[i][4]),
              QCryptographicHash::hash(editor->Pics.Value(keys[i]), QCryptographicHash::Sha256).toHex());
  }

  // Emptied so that the equality below can only come from the opened file.
  PROJECT.Ts = Ordered::object();
  PROJECT.Pics.clear();
  answer = path;
  main->Open_Clicked();
  ASSERT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(PROJECT.Ts, pages);
  EXPECT_EQ(PROJECT.Pics, pics);
  // And the editor opens on them again.
  Open();
  EXPECT_EQ(Column(Name(), 0)[1], "Кухня большая");
  EXPECT_EQ(editor->Pics.Keys(), keys);
}

// A press made by the X server itself (XTest), in a child run on Xvfb under an interface
// scale: inside the label it reaches the picture dialog, just outside it does nothing.
using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using Flush = int (*)(void*);
using FakeMotion = int (*)(void*, int, int, int, unsigned long);
using FakeButton = int (*)(void*, unsigned int, int, unsigned long);

TEST_F(PageEditor, RealClickOnThePictureUnderAnInterfaceScale) {
  // The test runs itself again: without the variable it is the parent, which starts one child per
  // scale and returns. Qt reads QT_SCALE_FACTOR when the application starts, so each scale needs a
  // new process.
  if (qEnvironmentVariableIsEmpty("LUMO_SCALED_CHILD")) {
    if (!QFile::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    for (const char* factor : {"1.0", "1.5"}) {
      QProcessEnvironment env;
      env.insert("QT_SCALE_FACTOR", factor);
      env.insert("LUMO_SCALED_CHILD", factor);
      const auto run =
          testing_support::RunTestOnX("PageEditor.RealClickOnThePictureUnderAnInterfaceScale", "2400x1600", env);
      EXPECT_EQ(run.exitCode, 0) << factor << "\n" << run.out.toStdString() << run.err.toStdString();
      // An exit code of 0 is not enough, since a run that skipped the test or matched none also
      // ends with 0.
      EXPECT_NE(run.out.indexOf("[  PASSED  ] 1 test"), -1) << run.out.toStdString();
    }
    return;
  }
  // Loaded at run time, so the test program does not have to be linked with the X libraries. The
  // function types above have to match the C signatures, as the casts check nothing.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  ASSERT_TRUE(x11 && xtst) << "needs libX11 and libXtst";
  auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  auto flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
  auto motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  auto button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  ASSERT_TRUE(open && close && flush && motion && button);
  void* display = open(nullptr);
  ASSERT_NE(display, nullptr);

  const double factor = qEnvironmentVariable("LUMO_SCALED_CHILD").toDouble();
  editor->setFixedSize(editor->size());
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
  // Makes sure the scale really took effect; otherwise the 1.5 run would pass while testing
  // nothing new.
  ASSERT_DOUBLE_EQ(editor->windowHandle()->devicePixelRatio(), factor);
  answer.clear();  // the dialog is answered "cancelled"; its call is what counts
  const auto press = [&](QPoint logicalGlobal) {
    // Qt gives logical coordinates and the X server takes real pixels: at 1.5 the point (100, 60)
    // becomes (150, 90).
    const QPoint native = (QPointF(logicalGlobal) * factor).toPoint();
    // Screen -1 means the one the pointer is on. The pointer has to be moved first, because the
    // button events that follow carry no position.
    motion(display, -1, native.x(), native.y(), 0);
    button(display, 1, 1, 0);
    button(display, 1, 0, 0);
    // Xlib buffers requests; without the flush they might not reach the server while the test
    // waits for their effect.
    flush(display);
  };
  press(Pic()->mapToGlobal(Pic()->rect().center()));
  // The press comes back through the X server as an ordinary event, so its arrival is awaited, for
  // up to 5 seconds.
  EXPECT_TRUE(Eventually([&] { return calls.size() == 1; }, 5000)) << "the press reached the handler";
  // 3 pixels left of the label, then just below its bottom edge: near enough to catch an error in
  // scaling the label's bounds.
  press(Pic()->mapToGlobal(QPoint(-3, Pic()->height() / 2)));
  press(Pic()->mapToGlobal(QPoint(Pic()->width() / 2, Pic()->height() + 3)));
  // There is no event to wait for when nothing should happen, so the two presses get a fixed 300
  // ms in which a wrong dialog call could show up.
  QTest::qWait(300);
  EXPECT_EQ(calls.size(), 1u) << "presses just outside the label do nothing";
  close(display);
}

}  // namespace
