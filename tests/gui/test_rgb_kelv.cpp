// The RGB and colour-temperature dialogs on devices of the sample library: opened from the
// port table, typed into, right-clicked, fed by both address pickers, closed, saved.

#include <QContextMenuEvent>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/crypto/fernet.h"
#include "device_fixture.h"
#include "gui/files/esf.h"
#include "gui/files/proj.h"
#include "gui/kit/appearance.h"
#include "gui/kit/file_dialog.h"
#include "menu_driver.h"
#include "test_support.h"

using menu_driver::MenuDriver;
using testing_support::Python;
using testing_support::SourcePath;

namespace {

// One of the two dialogs, as the tests drive it.
struct Dialog {
  const char* name;
  QMainWindow* window;
  const char* type;                                 // the library type whose device carries the parameter
  const char* parameter;                            // the parameter whose option string the dialog edits
  const char* kind;                                 // the option kind the port table shows
  QStringList labels;                               // column 0, rows 1..n
  std::vector<std::pair<QString*, QPoint>> fields;  // field and its cell (column, row)
};

class RgbKelv : public fixture::PortFixture {
 protected:
  void FillTables() override { LoadLibrary(); }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousAppData_ = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(dir_.path()));
    QDir().mkpath(dir_.path() + QStringLiteral("/LumoKNX"));
    PortFixture::SetUp();
    // The pickers as the start-up makes them: application-modal, so they take input over a dialog.
    if (!esf) esf = new Esf;
    if (!proj) proj = new Proj;
    esf->setWindowModality(Qt::ApplicationModal);
    proj->setWindowModality(Qt::ApplicationModal);
    ESF.clear();
    files::SetFileDialog([this](files::FileDialogKind, QWidget*, const QString&, const QString&, const QString&) {
      ++fileDialogs_;
      return answer_;
    });
  }
  void TearDown() override {
    esf->hide();
    proj->hide();
    ESF.clear();
    files::SetFileDialog(nullptr);
    PortFixture::TearDown();
    qputenv("APPDATA", previousAppData_);
  }

  Dialog RgbDialog() {
    return {"rgb",
            rgb,
            "RGB RGB-лента",
            "rgb",
            "rgb",
            {"R", "G", "B"},
            {{&rgb->R, {1, 1}},
             {&rgb->G, {1, 2}},
             {&rgb->B, {1, 3}},
             {&rgb->RS, {2, 1}},
             {&rgb->GS, {2, 2}},
             {&rgb->BS, {2, 3}}}};
  }
  Dialog KelvDialog() {
    return {"kelv",
            kelv,
            "Tunable_white Светильник CCT",
            "temperature_k",
            "kelvin",
            {"Теплый", "Холодный"},
            {{&kelv->W, {1, 1}}, {&kelv->C, {1, 2}}, {&kelv->WS, {2, 1}}, {&kelv->CS, {2, 2}}}};
  }

  static QTableWidget* Table(const Dialog& d) { return ::W<QTableWidget>(d.window, "Port"); }
  static QString Cell(const Dialog& d, int row, int column) {
    const QTableWidgetItem* item = Table(d)->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  // The value cells in table order (row by row, SET then STATE).
  static QStringList Shown(const Dialog& d) {
    QStringList texts;
    for (int row = 1; row < Table(d)->rowCount(); ++row)
      for (int column : {1, 2}) texts << Cell(d, row, column);
    return texts;
  }

  // Adds a device of the dialog's type, sets its option string and opens the dialog the way an
  // installer does: a click on the option cell of the port table.
  void Open(const Dialog& d, const QString& option) {
    Given(d.parameter, {{"OPT", option.toUtf8().constData()}});
    OpenAgain(d);
  }
  void OpenAgain(const Dialog& d) {
    const int row = RowOf(QString::fromUtf8(d.parameter));
    ASSERT_GE(row, 0);
    ASSERT_EQ(Port()->item(row, 3)->text(), QString::fromUtf8(d.kind));
    QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(Port()->item(row, 3)).center());
    ASSERT_TRUE(d.window->isVisible());
  }
  // The option string stored in the current device, or a null text when there is none.
  QString Field(const Dialog& d) {
    if (!PROJECT.Device_Cur) return QString();
    const Ordered& inst = PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)][S(*PROJECT.Device_Cur)]["INST"];
    if (!inst.contains(d.parameter)) return QString();
    return Q(inst.at(d.parameter).at("OPT").get<std::string>());
  }
  void CloseDialog(const Dialog& d) {
    QTest::mouseClick(::W<QPushButton>(d.window, "Close"), Qt::LeftButton);
    EXPECT_FALSE(d.window->isVisible());
  }

  // A single click on a cell, which opens its editor when it has one.
  static void ClickCell(const Dialog& d, int row, int column) {
    QTableWidget* t = Table(d);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, column)).center());
  }
  // Types a text into a value cell through its editor and commits it with Return.
  static void Type(const Dialog& d, int row, int column, const QString& text) {
    ClickCell(d, row, column);
    auto* editor = qobject_cast<QLineEdit*>(fixture::OpenEditor(Table(d)));
    ASSERT_NE(editor, nullptr) << "no editor on " << row << "," << column;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  // A right click at a point of the dialog's table (its own coordinates); the menus seen.
  static QStringList RightClick(const Dialog& d, QPoint local, QStringList answers = {}) {
    MenuDriver driver(std::move(answers));
    QTableWidget* t = Table(d);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, t->mapToGlobal(local));
    QApplication::sendEvent(t, &event);
    QApplication::processEvents();
    return driver.menus;
  }
  static QStringList RightClickCell(const Dialog& d, int row, int column, QStringList answers = {}) {
    Table(d)->setCurrentCell(row, column);
    EXPECT_FALSE(Table(d)->selectedItems().isEmpty());
    return RightClick(d, Table(d)->visualRect(Table(d)->model()->index(row, column)).center(), std::move(answers));
  }

  QTemporaryDir dir_;
  QByteArray previousAppData_;
  QString answer_;  // what the next file dialog returns; empty: cancelled
  int fileDialogs_ = 0;
};

const QString kMenu = QStringLiteral("Очистить|Выбрать из esf|Выбрать из проекта|Загрузить esf");

}  // namespace

// Opened from the port table: the stored values are shown, Close stores the fixed key order.
TEST_F(RgbKelv, OpensOnTheStoredValuesAndStoresTheFixedOrder) {
  struct Case {
    bool kelvin;
    const char* stored;
    QStringList shown;  // value cells, row by row, SET then STATE
    const char* closed;
  } cases[] = {
      // The sample library's own fresh strings.
      {false, "rgb|R=,RS=,G=,GS=,B=,BS=", {"", "", "", "", "", ""}, "rgb|R=,RS=,G=,GS=,B=,BS="},
      {true, "kelvin|W=,WS=,C=,CS=", {"", "", "", ""}, "kelvin|W=,WS=,C=,CS="},
      {false,
       "rgb|R=1/1/1,RS=1/1/2,G=1/1/3,GS=1/1/4,B=1/1/5,BS=1/1/6",
       {"1/1/1", "1/1/2", "1/1/3", "1/1/4", "1/1/5", "1/1/6"},
       "rgb|R=1/1/1,RS=1/1/2,G=1/1/3,GS=1/1/4,B=1/1/5,BS=1/1/6"},
      {true,
       "kelvin|W=2/0/1,WS=2/0/2,C=2/0/3,CS=2/0/4",
       {"2/0/1", "2/0/2", "2/0/3", "2/0/4"},
       "kelvin|W=2/0/1,WS=2/0/2,C=2/0/3,CS=2/0/4"},
      // Any stored order; closing without an edit rewrites it in the fixed order.
      {false, "rgb|BS=6/6/6,R=4/5/6", {"4/5/6", "", "", "", "", "6/6/6"}, "rgb|R=4/5/6,RS=,G=,GS=,B=,BS=6/6/6"},
      // A malformed entry is skipped; the good ones still load and survive the next Close.
      {false, "rgb|R=1/2/3,G,B=4/5/6", {"1/2/3", "", "", "", "4/5/6", ""}, "rgb|R=1/2/3,RS=,G=,GS=,B=4/5/6,BS="},
      {true, "kelvin|C=1/1/1|W=2/2/2", {"", "", "1/1/1", ""}, "kelvin|W=,WS=,C=1/1/1,CS="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const Dialog d = c.kelvin ? KelvDialog() : RgbDialog();
    Add(QString::fromUtf8(d.type));
    testing::internal::CaptureStdout();
    Open(d, QString::fromUtf8(c.stored));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Traceback") != std::string::npos, QByteArray(c.stored).contains(",G,")) << out;

    EXPECT_EQ(Cell(d, 0, 0), "Канал");
    EXPECT_EQ(Cell(d, 0, 1), "SET");
    EXPECT_EQ(Cell(d, 0, 2), "STATE");
    for (int i = 0; i < d.labels.size(); ++i) {
      const QTableWidgetItem* label = Table(d)->item(i + 1, 0);
      EXPECT_EQ(label->text(), d.labels[i]);
      EXPECT_EQ(label->flags(), Qt::ItemFlags());
      EXPECT_EQ(label->background().color(), MENU);
    }
    EXPECT_EQ(Shown(d), c.shown);
    EXPECT_TRUE(Table(d)->item(1, 1)->flags() & Qt::ItemIsEditable);
    for (const auto& [field, at] : d.fields) EXPECT_EQ(*field, Cell(d, at.y(), at.x()));
    CloseDialog(d);
    EXPECT_EQ(Field(d).toUtf8(), QByteArray(c.closed));
  }
}

// A failed load (no "|", or no parameter) starts from empty values: the table never shows or
// stores the previous device's addresses, and Close without a parameter stores nothing.
TEST_F(RgbKelv, AFailedLoadStartsEmptyAndCloseNeverTraps) {
  const Dialog d = RgbDialog();
  Add(QString::fromUtf8(d.type));
  Open(d, QStringLiteral("rgb|R=1/1/1,BS=2/2/2"));
  CloseDialog(d);

  Add(QString::fromUtf8(d.type));
  testing::internal::CaptureStdout();
  Open(d, QStringLiteral("rgb"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(Shown(d), (QStringList{"", "", "", "", "", ""}));
  CloseDialog(d);
  EXPECT_EQ(Field(d), "rgb|R=,RS=,G=,GS=,B=,BS=");

  // A device without the parameter: the dialog opens empty, Close hides and stores nothing.
  Given("rgb", {{"OPT", "rgb|R=3/3/3"}});
  rgb->Init();
  EXPECT_EQ(rgb->R, "3/3/3");
  const Ordered before = PROJECT.Devices;
  PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)][S(*PROJECT.Device_Cur)]["INST"].erase("rgb");
  const Ordered without = PROJECT.Devices;
  testing::internal::CaptureStdout();
  rgb->Init();
  EXPECT_TRUE(rgb->isVisible());
  EXPECT_EQ(Shown(d), (QStringList{"", "", "", "", "", ""}));
  CloseDialog(d);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(PROJECT.Devices, without);

  // The device vanishes while the dialog is open: Close still hides and stores nothing.
  PROJECT.Devices = before;
  rgb->Init();
  PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)].erase(S(*PROJECT.Device_Cur));
  const Ordered gone = PROJECT.Devices;
  testing::internal::CaptureStdout();
  CloseDialog(d);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(PROJECT.Devices, gone);
}

// Close stores into the device loaded at Init, even when another one became current since.
TEST_F(RgbKelv, CloseStoresIntoTheDeviceItWasOpenedOn) {
  const Dialog d = KelvDialog();
  const QString first = Add(QString::fromUtf8(d.type));
  const QString second = Add(QString::fromUtf8(d.type));
  PROJECT.Device_Cur = first;
  M().Show();
  OpenAgain(d);
  Type(d, 1, 1, QStringLiteral("1/3/1"));
  PROJECT.Device_Cur = second;  // as a controller message may do
  CloseDialog(d);
  const Ordered& room = PROJECT.Devices["Zone1"]["Kitchen"];
  EXPECT_EQ(room[S(first)]["INST"]["temperature_k"]["OPT"], "kelvin|W=1/3/1,WS=,C=,CS=");
  EXPECT_EQ(room[S(second)]["INST"]["temperature_k"]["OPT"], "kelvin|W=,WS=,C=,CS=");
}

// Typed texts: empty or a group address is kept as typed; anything else gives way to the kept
// value, and the session's other accepted edits stay.
TEST_F(RgbKelv, TypedTextsAreKeptOrRefused) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {{"31/7/255", true}, {"0/0/0", true},    {" 1 / 2 / 3 ", true}, {"", true},
               {"32/0/0", false},  {"0/8/0", false},   {"0/0/256", false},    {"-1/0/0", false},
               {"1/2", false},     {"1/2/3/4", false}, {"1//3", false},       {"a/b/c", false}};
  for (const Dialog& d : {RgbDialog(), KelvDialog()}) {
    SCOPED_TRACE(d.name);
    Add(QString::fromUtf8(d.type));
    Open(d, d.kind == QByteArray("rgb") ? QStringLiteral("rgb|R=5/5/5,GS=6/6/6") : QStringLiteral("kelvin|W=5/5/5"));
    // An accepted edit elsewhere, which later refusals must not undo.
    const auto [other, otherCell] = d.fields.back();
    Type(d, otherCell.y(), otherCell.x(), QStringLiteral("9/1/9"));
    ASSERT_EQ(*other, "9/1/9");
    QString kept = *d.fields.front().first;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      Type(d, 1, 1, QString::fromUtf8(c.text));
      if (c.accepted) kept = QString::fromUtf8(c.text);
      EXPECT_EQ(*d.fields.front().first, kept);
      EXPECT_EQ(Cell(d, 1, 1), kept) << "the cell shows the kept value";
      EXPECT_EQ(*other, "9/1/9");
    }
    Type(d, 1, 1, QStringLiteral("2/3/4"));
    CloseDialog(d);
    EXPECT_EQ(Field(d), d.kind == QByteArray("rgb") ? QStringLiteral("rgb|R=2/3/4,RS=,G=,GS=6/6/6,B=,BS=9/1/9")
                                                    : QStringLiteral("kelvin|W=2/3/4,WS=,C=,CS=9/1/9"));
  }
}

// Header and label cells open no editor; value cells open theirs on a single click. The
// column widths share the table's width.
TEST_F(RgbKelv, ClicksAndColumnWidths) {
  for (const Dialog& d : {RgbDialog(), KelvDialog()}) {
    SCOPED_TRACE(d.name);
    Add(QString::fromUtf8(d.type));
    Open(d, QString::fromUtf8(d.kind) + QLatin1Char('|'));
    for (auto [row, column] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}) {
      Table(d)->clearSelection();
      ClickCell(d, row, column);
      EXPECT_EQ(fixture::OpenEditor(Table(d)), nullptr) << row << "," << column;
    }
    for (const auto& [field, at] : d.fields) {
      ClickCell(d, at.y(), at.x());
      QWidget* editor = fixture::OpenEditor(Table(d));
      ASSERT_NE(editor, nullptr) << at.y() << "," << at.x();
      QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_EQ(Table(d)->rowCount(), d.labels.size() + 1);
    EXPECT_EQ(Table(d)->columnCount(), 3);
    for (auto [width, expected] : {std::pair{300, std::array{100, 100, 99}},
                                   {301, {100, 100, 99}},
                                   {303, {101, 101, 100}},
                                   {360, {120, 120, 119}}}) {
      Table(d)->resize(width, Table(d)->height());
      if (d.window == rgb)
        rgb->Show();
      else
        kelv->Show();
      EXPECT_EQ((std::array{Table(d)->columnWidth(0), Table(d)->columnWidth(1), Table(d)->columnWidth(2)}), expected)
          << width;
    }
    CloseDialog(d);
  }
}

// The right-click menu opens only strictly inside the table over a selected value cell.
TEST_F(RgbKelv, WhereTheMenuOpens) {
  for (const Dialog& d : {RgbDialog(), KelvDialog()}) {
    SCOPED_TRACE(d.name);
    Add(QString::fromUtf8(d.type));
    Open(d, QString::fromUtf8(d.kind) + QLatin1Char('|'));
    QTableWidget* t = Table(d);
    EXPECT_EQ(RightClick(d, t->rect().center()), QStringList()) << "nothing selected";
    for (const auto& [field, at] : d.fields) EXPECT_EQ(RightClickCell(d, at.y(), at.x()), QStringList{kMenu});
    t->setCurrentCell(1, 1);
    EXPECT_EQ(RightClick(d, QPoint(0, t->height() / 2)), QStringList()) << "the left edge";
    EXPECT_EQ(RightClick(d, QPoint(t->width() / 2, 0)), QStringList()) << "the top edge";
    EXPECT_EQ(RightClick(d, QPoint(1, 1)), QStringList{kMenu}) << "just inside";
    EXPECT_EQ(RightClick(d, QPoint(t->width(), t->height() / 2)), QStringList()) << "the right edge";
    // Outside the table, on the window itself.
    MenuDriver driver({});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), d.window->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(d.window, &event);
    QApplication::processEvents();
    EXPECT_EQ(driver.menus, QStringList());
    CloseDialog(d);
  }
}

// "Очистить" empties the value; "Загрузить esf" only imports; "Выбрать из esf" imports first
// when the list is empty, shows no picker when that is cancelled, and otherwise takes the
// picked address through the cell's rule; "Выбрать из проекта" takes a project address.
TEST_F(RgbKelv, MenuEntriesAndBothPickers) {
  const QString ets = SourcePath(QStringLiteral("tests/data/ets_export_lf.esf"));

  for (const Dialog& d : {RgbDialog(), KelvDialog()}) {
    SCOPED_TRACE(d.name);
    ESF.clear();
    Add(QString::fromUtf8(d.type));
    // Addresses of the device's switch, which the project picker lists.
    Given("on", {{"SET", "3/4/5"}, {"STATE", "3/4/6"}});
    Open(d, d.kind == QByteArray("rgb") ? QStringLiteral("rgb|R=1/1/1,RS=1/1/2")
                                        : QStringLiteral("kelvin|W=1/1/1,WS=1/1/2"));

    // Clear a status cell.
    EXPECT_EQ(RightClickCell(d, 1, 2, {"Очистить"}), QStringList{kMenu});
    EXPECT_EQ(Cell(d, 1, 2), "");
    EXPECT_EQ(*d.fields[d.labels.size()].first, "");

    // Choose from the ETS list while it is empty: the import runs; cancelled, no picker.
    answer_.clear();
    fileDialogs_ = 0;
    EXPECT_EQ(RightClickCell(d, 1, 1, {"Выбрать из esf"}), QStringList{kMenu});
    EXPECT_EQ(fileDialogs_, 1);
    EXPECT_FALSE(esf->isVisible());
    EXPECT_EQ(*d.fields.front().first, "1/1/1");

    // Load only imports, even when it finds addresses.
    answer_ = ets;
    EXPECT_EQ(RightClickCell(d, 1, 1, {"Загрузить esf"}), QStringList{kMenu});
    EXPECT_EQ(ESF.size(), 7);
    EXPECT_FALSE(esf->isVisible());

    // Now the picker opens on the list; a double-click puts its address into the cell.
    fileDialogs_ = 0;
    EXPECT_EQ(RightClickCell(d, 2, 1, {"Выбрать из esf"}), QStringList{kMenu});
    EXPECT_EQ(fileDialogs_, 0);
    ASSERT_TRUE(esf->isVisible());
    EXPECT_EQ(esf->Return, QString::fromUtf8(d.name));
    auto* list = esf->findChild<QListWidget*>(QStringLiteral("Esf"));
    const auto found = list->findItems(QStringLiteral("31/7/255 "), Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(esf->isVisible());
    EXPECT_EQ(*d.fields[1].first, "31/7/255");
    EXPECT_EQ(Cell(d, 2, 1), "31/7/255");

    // The project picker lists the relay's addresses; a double-click takes one.
    EXPECT_EQ(RightClickCell(d, 2, 2, {"Выбрать из проекта"}), QStringList{kMenu});
    ASSERT_TRUE(proj->isVisible());
    EXPECT_EQ(proj->Return, QString::fromUtf8(d.name));
    auto* projList = proj->findChild<QListWidget*>(QStringLiteral("Proj"));
    const auto entry = projList->findItems(QStringLiteral(".on STATE (3/4/6)"), Qt::MatchEndsWith);
    ASSERT_GE(entry.size(), 1);
    const QPoint pat = projList->visualItemRect(entry.first()).center();
    QTest::mouseClick(projList->viewport(), Qt::LeftButton, {}, pat);
    QTest::mouseDClick(projList->viewport(), Qt::LeftButton, {}, pat);
    EXPECT_FALSE(proj->isVisible());
    EXPECT_EQ(Cell(d, 2, 2), "3/4/6");

    CloseDialog(d);
    EXPECT_EQ(Field(d), d.kind == QByteArray("rgb") ? QStringLiteral("rgb|R=1/1/1,RS=,G=31/7/255,GS=3/4/6,B=,BS=")
                                                    : QStringLiteral("kelvin|W=1/1/1,WS=,C=31/7/255,CS=3/4/6"));
  }
}

// A project with both dialogs' strings is saved, read by Python and opened again; the dialogs
// then show the same values.
TEST_F(RgbKelv, SavedValuesOpenAgainAndPythonReadsThem) {
  const Dialog r = RgbDialog();
  const Dialog k = KelvDialog();
  const QString rgbDevice = Add(QString::fromUtf8(r.type));
  Open(r, QStringLiteral("rgb|"));
  Type(r, 1, 1, QStringLiteral("1/2/10"));
  Type(r, 1, 2, QStringLiteral("1/2/11"));
  Type(r, 3, 2, QStringLiteral(" 4 / 5 / 6"));
  CloseDialog(r);
  const QString kelvDevice = Add(QString::fromUtf8(k.type));
  Open(k, QStringLiteral("kelvin|"));
  Type(k, 2, 1, QStringLiteral("31/7/255"));
  CloseDialog(k);
  const QByteArray rgbText("rgb|R=1/2/10,RS=1/2/11,G=,GS=,B=,BS= 4 / 5 / 6");
  const QByteArray kelvText("kelvin|W=,WS=,C=31/7/255,CS=");

  const QString key = QString::fromLatin1(QByteArray(32, '\x42').toBase64(QByteArray::Base64UrlEncoding));
  Fernet cipher(key);
  FAR = &cipher;
  const QString path = dir_.filePath(QStringLiteral("Цвет.lumoknx"));
  answer_ = path;
  M().Save_Clicked();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto peer = Python(SourcePath(QStringLiteral("tests/peers/project_file_peer.py")),
                           {QStringLiteral("read"), key}, file.readAll());
  ASSERT_EQ(peer.exitCode, 0) << peer.err.toStdString();
  const QJsonObject devices = QJsonDocument::fromJson(peer.out).object().value(QStringLiteral("devices")).toObject();
  const QJsonObject kitchen =
      devices.value(QStringLiteral("Zone1")).toObject().value(QStringLiteral("Kitchen")).toObject();
  auto optionOf = [&](const QString& device, const char* param) {
    return kitchen.value(device)
        .toObject()
        .value(QStringLiteral("INST"))
        .toObject()
        .value(QLatin1String(param))
        .toObject()
        .value(QStringLiteral("OPT"))
        .toString()
        .toUtf8();
  };
  EXPECT_EQ(optionOf(rgbDevice, "rgb"), rgbText);
  EXPECT_EQ(optionOf(kelvDevice, "temperature_k"), kelvText);

  PROJECT.Devices = Ordered::object();
  M().Open_Clicked();
  FAR = nullptr;
  EXPECT_EQ(Q(PROJECT.Devices["Zone1"]["Kitchen"][S(rgbDevice)]["INST"]["rgb"]["OPT"].get<std::string>()).toUtf8(),
            rgbText);
  PROJECT.Station_Cur = QStringLiteral("Zone1");
  PROJECT.Room_Cur = QStringLiteral("Kitchen");
  PROJECT.Device_Cur = rgbDevice;
  M().Show();
  OpenAgain(r);
  EXPECT_EQ(Shown(r), (QStringList{"1/2/10", "1/2/11", "", "", "", " 4 / 5 / 6"}));
  CloseDialog(r);
  PROJECT.Device_Cur = kelvDevice;
  M().Show();
  OpenAgain(k);
  EXPECT_EQ(Shown(k), (QStringList{"", "", "31/7/255", ""}));
  CloseDialog(k);
  EXPECT_EQ(Field(k).toUtf8(), kelvText);
}
