// The macro editor on its real designer file: opened from the main window's port table, real
// clicks and typing in its step table, kind cycling, the SET column's menu with both pickers,
// and what is stored in the current device record.

#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/model/library.h"
#include "files_fixture.h"
#include "gui/dialogs/macro.h"
#include "gui/files/esf.h"
#include "gui/files/proj.h"
#include "gui/kit/appearance.h"

using files_fixture::FilesTest;
using testing_support::SourcePath;

namespace {

const QString kMark = QStringLiteral("ошибка");

// Answers the popups that open while a right click is handled: one answer per menu, the entry
// to choose or "" to dismiss it. Keeps the entries of every menu seen.
class MenuDriver {
 public:
  explicit MenuDriver(QStringList answers) : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || menu == last_) return;
      last_ = menu;
      QStringList entries;
      for (QAction* a : menu->actions()) entries << a->text();
      menus << entries.join('|');
      const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
      for (QAction* a : menu->actions())
        if (a->text() == answer) menu->setActiveAction(a);
      QTest::keyClick(menu, answer.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    timer_.start(5);
  }
  QStringList menus;

 private:
  QStringList answers_;
  QTimer timer_;
  QMenu* last_ = nullptr;
};

const QString kSetMenu = "Очистить|Выбрать из esf|Выбрать из проекта|Загрузить esf";

class MacroEditor : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    LoadLibrary();  // the sample library: its ring of value kinds and the macro family
    for (QMainWindow* w : Windows()) {
      w->setFixedSize(w->size());
      w->setWindowModality(Qt::ApplicationModal);
    }
    macro = editor.get();
    esf = esfPicker.get();
    proj = projPicker.get();
    PROJECT.Devices = Ordered::parse(R"({
      "Zone1": {
        "Kitchen": {
          "Lamp": {"CODE": "macro", "INST": {"on": {"SET": "1/1/1", "STATE": "1/1/2", "MIN": "", "MAX": "",
                                                    "STEP": "", "TYPE": "1", "OPT": "macro|"}}},
          "Scene": {"CODE": "macro", "INST": {"on": {"SET": "", "STATE": "1/1/1", "MIN": "", "MAX": "",
                     "STEP": "", "TYPE": "1", "OPT": "macro|1/1/1:1:bit,1/1/2:128:byte|tail"}}}
        },
        "Hall": {
          "Other": {"CODE": "macro", "INST": {"on": {"SET": "", "STATE": "", "MIN": "", "MAX": "",
                                                     "STEP": "", "TYPE": "1", "OPT": "ip|10.0.0.7"}}},
          "Voice": {"CODE": "+tts", "INST": {"tts": {"SET": "", "STATE": "", "MIN": "", "MAX": "",
                                                     "STEP": "", "TYPE": "16", "OPT": "tts|Login:a"}}}
        }
      }
    })");
    Select("Kitchen", "Scene");
    main->resize(1400, 900);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  void TearDown() override {
    for (QMainWindow* w : Windows()) w->hide();
    macro = nullptr;
    esf = nullptr;
    proj = nullptr;
    ESF.clear();
    FilesTest::TearDown();
  }
  std::vector<QMainWindow*> Windows() { return {editor.get(), esfPicker.get(), projPicker.get()}; }

  void Select(const char* room, const char* device) {
    PROJECT.Station_Cur = QStringLiteral("Zone1");
    PROJECT.Room_Cur = QString::fromUtf8(room);
    PROJECT.Device_Cur = QString::fromUtf8(device);
    main->Show();
  }
  Ordered& On(const char* room, const char* device) { return PROJECT.Devices["Zone1"][room][device]["INST"]["on"]; }
  std::string Stored(const char* device = "Scene") { return On("Kitchen", device)["OPT"].get<std::string>(); }

  // Opens the editor as the installer does: a click on the option cell of the row "on".
  void OpenFromPortTable() {
    auto* port = W<QTableWidget>(main.get(), "Port");
    ASSERT_EQ(port->item(1, 0)->text(), "on");
    ASSERT_EQ(port->item(1, 3)->text(), "macro");
    ClickOn(port, 1, 3);
    ASSERT_TRUE(editor->isVisible());
  }

  QTableWidget* Steps() { return W<QTableWidget>(editor.get(), "Port"); }
  QString Text(int row, int column) {
    QTableWidgetItem* cell = Steps()->item(row, column);
    return cell ? cell->text() : QStringLiteral("<none>");
  }
  QStringList Row(int row) { return {Text(row, 1), Text(row, 2), Text(row, 3), Text(row, 4)}; }

  static void ClickOn(QTableWidget* table, int row, int column) {
    table->scrollTo(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, column)).center());
  }
  QWidget* OpenEditor() {
    for (QWidget* w : Steps()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // A single click opens the cell's editor; the text is typed over and committed with Enter.
  void Type(int row, int column, const QString& text) {
    ClickOn(Steps(), row, column);
    QWidget* field = OpenEditor();
    ASSERT_NE(field, nullptr) << "no editor on " << row << "," << column;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Delete);
    else
      QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }
  void Close() { QTest::mouseClick(W<QPushButton>(editor.get(), "Close"), Qt::LeftButton); }

  // A right click on a point of the step table (its own coordinates); the menus seen.
  QStringList RightClick(QWidget* target, QPoint at, QStringList answers = {}) {
    MenuDriver driver(std::move(answers));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
    return driver.menus;
  }
  QStringList RightClickOnSelected(QStringList answers = {}) {
    const QList<QTableWidgetItem*> selected = Steps()->selectedItems();
    const QPoint at = selected.isEmpty()
                          ? Steps()->rect().center()
                          : Steps()->viewport()->mapTo(Steps(), Steps()->visualItemRect(selected.first()).center());
    return RightClick(Steps(), at, std::move(answers));
  }
  void SelectCell(int row, int column) {
    Steps()->setCurrentCell(row, column);
    ASSERT_FALSE(Steps()->selectedItems().isEmpty());
  }

  std::unique_ptr<Macro> editor = std::make_unique<Macro>();
  std::unique_ptr<Esf> esfPicker = std::make_unique<Esf>();
  std::unique_ptr<Proj> projPicker = std::make_unique<Proj>();
};

}  // namespace

TEST_F(MacroEditor, OpensFromThePortTableWithTheDevicesStepsAndTheirNames) {
  const Qt::WindowFlags flags = editor->windowFlags();
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(editor->para.isEmpty());
  OpenFromPortTable();
  EXPECT_EQ(editor->para, "1/1/1:1:bit,1/1/2:128:byte") << "up to the second bar";
  EXPECT_FALSE(editor->Changing);
  QTableWidget* port = Steps();
  ASSERT_EQ(port->rowCount(), 51);
  ASSERT_EQ(port->columnCount(), 5);
  EXPECT_EQ((QStringList{Text(0, 0), Text(0, 1), Text(0, 2), Text(0, 3), Text(0, 4)}),
            (QStringList{"Номер", "SET", "VAL", "OPT", "Название"}));
  // The first parameter in project order names the address, its SET before its STATE.
  EXPECT_EQ(Row(1), (QStringList{"1/1/1", "1", "bit", "SET Zone1.Kitchen.Lamp.on"}));
  EXPECT_EQ(Row(2), (QStringList{"1/1/2", "128", "byte", "STATE Zone1.Kitchen.Lamp.on"}));
  for (int r = 3; r <= 50; ++r) ASSERT_EQ(Row(r), (QStringList{"", "0", "bit", ""})) << r;
  for (int r = 1; r <= 50; ++r) ASSERT_EQ(Text(r, 0), QString::number(r));
  // Labels and kind and name cells take no flags; address and value cells are editable.
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(port->item(0, c)->flags(), Qt::ItemFlags()) << c;
    EXPECT_EQ(port->item(0, c)->background().color(), MENU) << c;
  }
  EXPECT_EQ(port->item(7, 0)->background().color(), MENU);
  EXPECT_TRUE(port->item(7, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(port->item(7, 2)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(port->item(7, 3)->flags(), Qt::ItemFlags());
  EXPECT_EQ(port->item(7, 4)->flags(), Qt::ItemFlags());
  // The designer's 840-pixel table: four shares of 102 and the name column of 415.
  ASSERT_EQ(port->width(), 840);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(port->columnWidth(c), 102) << c;
  EXPECT_EQ(port->columnWidth(4), 415);
  for (int width : {830, 833}) {
    port->setFixedWidth(width);
    editor->Show();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(port->columnWidth(c), 100) << width;
    EXPECT_EQ(port->columnWidth(4), 415) << width;
  }
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte|tail") << "opening stores nothing";
}

TEST_F(MacroEditor, TypedStepsAreCheckedStoredAndRedrawnAfterEveryEdit) {
  OpenFromPortTable();
  Type(3, 1, "1/2/3");
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte,1/2/3:0:bit");
  Type(3, 2, "1");
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte,1/2/3:1:bit");
  // Out of range becomes "0", unreadable the error mark, which keeps Close from closing.
  Type(2, 2, "300");
  EXPECT_EQ(Text(2, 2), "0");
  Type(2, 2, "abc");
  EXPECT_EQ(Text(2, 2), kMark);
  EXPECT_TRUE(editor->err);
  Type(1, 1, "32/0/0");
  EXPECT_EQ(Row(1), (QStringList{kMark, "1", "bit", ""}));
  EXPECT_EQ(Stored(), "macro|ошибка:1:bit,1/1/2:ошибка:byte,1/2/3:1:bit") << "marks are stored with the steps";
  Close();
  EXPECT_TRUE(editor->isVisible()) << "refused while a row fails";
  // A value or kind in a row without address is gone after the redraw.
  Type(5, 2, "77");
  EXPECT_EQ(Row(5), (QStringList{"", "0", "bit", ""}));
  // Corrected: the editor closes and nothing of the marks is left.
  Type(1, 1, "01/2/3");
  Type(2, 2, "255");
  EXPECT_EQ(Stored(), "macro|01/2/3:1:bit,1/1/2:255:byte,1/2/3:1:bit");
  EXPECT_EQ(Text(1, 4), "") << "01/2/3 is not the text 1/2/3 of any parameter";
  Close();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(editor->err);
  // An emptied address drops its step; the ones below move up one row.
  editor->Init();
  Type(1, 1, "");
  EXPECT_EQ(Stored(), "macro|1/1/2:255:byte,1/2/3:1:bit");
  EXPECT_EQ(Row(1), (QStringList{"1/1/2", "255", "byte", "STATE Zone1.Kitchen.Lamp.on"}));
}

TEST_F(MacroEditor, ClicksOnAKindCycleItThroughTheRingAndJudgeTheValueAgain) {
  OpenFromPortTable();
  Type(3, 1, "2/2/2");
  ClickOn(Steps(), 3, 3);
  EXPECT_EQ(Row(3).mid(0, 3), (QStringList{"2/2/2", "0", "byte"}));
  Type(3, 2, "7");
  struct Step {
    const char* kind;
    const char* value;
  } ring[] = {{"2bytes", "7"}, {"T", "7"}, {"bit", "0"}, {"byte", "0"}};
  for (const Step& s : ring) {
    SCOPED_TRACE(s.kind);
    QTableWidgetItem* before = Steps()->item(3, 3);
    ClickOn(Steps(), 3, 3);
    EXPECT_NE(Steps()->item(3, 3), before) << "redrawn";
    EXPECT_EQ(Text(3, 3), s.kind);
    EXPECT_EQ(Text(3, 2), s.value);
    EXPECT_EQ(Steps()->item(3, 3)->flags(), Qt::ItemFlags());
    EXPECT_EQ(Stored(), std::string("macro|1/1/1:1:bit,1/1/2:128:byte,2/2/2:") + s.value + ":" + s.kind);
  }
  // A value mark left by the "byte" check becomes "0" under "bit".
  Type(3, 2, "x");
  EXPECT_EQ(Text(3, 2), kMark);
  for (int i = 0; i < 3; ++i) ClickOn(Steps(), 3, 3);
  EXPECT_EQ(Row(3).mid(0, 3), (QStringList{"2/2/2", "0", "bit"}));
  EXPECT_FALSE(editor->err);

  // No lasting effect: the kind of a row without address, the OPT caption, number and name cells.
  const std::string stored = Stored();
  ClickOn(Steps(), 9, 3);
  EXPECT_EQ(Row(9), (QStringList{"", "0", "bit", ""}));
  ClickOn(Steps(), 0, 3);
  EXPECT_EQ(Text(0, 3), "OPT");
  EXPECT_EQ(Steps()->item(0, 3)->flags(), Qt::ItemFlags());
  ClickOn(Steps(), 4, 0);
  ClickOn(Steps(), 1, 4);
  EXPECT_EQ(OpenEditor(), nullptr);
  EXPECT_EQ(Stored(), stored);
  // A kind the ring does not hold, or no ring at all, gives "bit".
  OPT_SW.erase("bBT2");
  ClickOn(Steps(), 2, 3);
  EXPECT_EQ(Text(2, 3), "bit");
  EXPECT_EQ(Text(2, 2), "0");
}

TEST_F(MacroEditor, TheSetColumnMenuClearsAStepAndOpensOnlyThere) {
  OpenFromPortTable();
  Type(3, 1, "1/2/3");
  SelectCell(2, 1);
  EXPECT_EQ(RightClickOnSelected({"Очистить"}), QStringList{kSetMenu});
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/2/3:0:bit");
  EXPECT_EQ(Text(2, 1), "1/2/3") << "the third step moved up";

  for (int column : {2}) {
    SelectCell(1, column);
    EXPECT_EQ(RightClickOnSelected(), QStringList()) << column;
  }
  // Outside the table: no menu, even with an address cell selected.
  SelectCell(1, 1);
  EXPECT_EQ(RightClick(editor.get(), QPoint(3, 3)), QStringList());
  EXPECT_EQ(RightClick(W<QPushButton>(editor.get(), "Close"), QPoint(5, 5)), QStringList());
  // No selection: no menu, a trace.
  Steps()->clearSelection();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RightClickOnSelected(), QStringList());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/2/3:0:bit");
}

TEST_F(MacroEditor, AddressesArePickedFromAnEtsExportAndFromTheProject) {
  OpenFromPortTable();
  // "Выбрать из esf" with nothing loaded and the file dialog cancelled opens nothing.
  answer.clear();
  SelectCell(3, 1);
  RightClickOnSelected({"Выбрать из esf"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Загрузить ETS экспорт");
  EXPECT_FALSE(esf->isVisible());
  EXPECT_EQ(esf->Return, QString("macro"));

  // Chosen again with an export: read first, then the picker lists it; a pick lands in row 3.
  answer = SourcePath(QStringLiteral("tests/data/ets_export_lf.esf"));
  RightClickOnSelected({"Выбрать из esf"});
  ASSERT_TRUE(esf->isVisible());
  auto* list = W<QListWidget>(esf, "Esf");
  const auto found = list->findItems(QStringLiteral("1/0/10 "), Qt::MatchStartsWith);
  ASSERT_EQ(found.size(), 1);
  const QPoint at = list->visualItemRect(found.first()).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(esf->isVisible());
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte,1/0/10:0:bit");

  // "Загрузить esf" reads an export and leaves the table alone.
  const QStringList loaded = ESF;
  ESF.clear();
  SelectCell(1, 1);
  RightClickOnSelected({"Загрузить esf"});
  EXPECT_EQ(ESF, loaded);
  EXPECT_FALSE(esf->isVisible());
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte,1/0/10:0:bit");

  // "Выбрать из проекта": the project's addresses; a pick replaces the selected address.
  SelectCell(2, 1);
  RightClickOnSelected({"Выбрать из проекта"});
  ASSERT_TRUE(proj->isVisible());
  auto* entries = W<QListWidget>(proj, "Proj");
  const auto lamp = entries->findItems(QStringLiteral("Zone1.Kitchen.Lamp.on SET (1/1/1)"), Qt::MatchExactly);
  ASSERT_EQ(lamp.size(), 1);
  entries->setCurrentItem(lamp.first());
  QTest::mouseClick(W<QPushButton>(proj, "Open"), Qt::LeftButton);
  EXPECT_FALSE(proj->isVisible());
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/1:128:byte,1/0/10:0:bit");
  EXPECT_EQ(Text(2, 4), "SET Zone1.Kitchen.Lamp.on");
}

TEST_F(MacroEditor, AFailedOpeningDrawsEmptyRowsAndNeverWritesAnotherString) {
  OpenFromPortTable();  // Scene's steps are on screen
  editor->hide();
  struct Case {
    const char* room;
    const char* device;
    const char* param;  // whose string must stay as it is
    const char* option;
  } cases[] = {
      {"Hall", "Other", "on", "ip|10.0.0.7"},   // another option kind
      {"Hall", "Voice", "tts", "tts|Login:a"},  // no parameter on
      {"Kitchen", "Lamp", "on", "macro"},       // no bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Select(c.room, c.device);
    Ordered& param = PROJECT.Devices["Zone1"][c.room][c.device]["INST"][c.param];
    param["OPT"] = c.option;
    testing::internal::CaptureStdout();
    editor->Init();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
    EXPECT_TRUE(editor->isVisible());
    for (int r = 1; r <= 50; ++r) ASSERT_EQ(Row(r), (QStringList{"", "0", "bit", ""})) << r;
    testing::internal::CaptureStdout();
    Type(1, 1, "1/1/1");
    EXPECT_EQ(param["OPT"].get<std::string>(), c.option) << "nothing loaded, nothing stored";
    Close();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
    EXPECT_FALSE(editor->isVisible()) << "Close lets the installer out";
    EXPECT_EQ(param["OPT"].get<std::string>(), c.option);
    EXPECT_FALSE(PROJECT.Devices["Zone1"][c.room][c.device]["INST"].contains("on") && std::string(c.param) != "on");
  }
  EXPECT_EQ(Stored(), "macro|1/1/1:1:bit,1/1/2:128:byte|tail");
}

TEST_F(MacroEditor, ABrokenRecordStopsTheDrawingAndTheStoredMacroStaysWhole) {
  PROJECT.Devices["Zone1"]["Kitchen"]["Broken"] = Ordered::parse(R"({"CODE": "macro"})");
  On("Kitchen", "Scene")["OPT"] = "macro|9/1/1:1:bit,1/1/2:128:byte|tail";
  testing::internal::CaptureStdout();
  OpenFromPortTable();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Text(1, 1), "9/1/1");
  // The name search meets the record without INST at row 1: the rows after it stay undrawn.
  EXPECT_FALSE(editor->Changing);
  EXPECT_EQ(Steps()->item(2, 1), nullptr);
  // A save over the half-drawn table would cut the macro; it stores nothing instead, and Close
  // lets the installer out with the macro whole.
  testing::internal::CaptureStdout();
  Close();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(Stored(), "macro|9/1/1:1:bit,1/1/2:128:byte|tail");
  EXPECT_FALSE(editor->Changing);
  EXPECT_FALSE(PROJECT.Devices["Zone1"]["Kitchen"]["Broken"].contains("INST")) << "no record is made by a lookup";
}
