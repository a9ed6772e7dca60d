// The ETS and project address pickers: real double-clicks on their lists, the address alone
// written into the first selected cell of the target table, through that table's handler.

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "files_fixture.h"
#include "gui/dialogs/kelv.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/rgb.h"
#include "gui/files/esf.h"
#include "gui/files/proj.h"

using files_fixture::FilesTest;

namespace {

// What was written into recording cells, in order: table name and text.
using WriteLog = std::vector<std::pair<QString, QString>>;

// A cell that notes every text put into it before the table hears of the change, so the note
// survives a handler that redraws the table.
class RecordingItem : public QTableWidgetItem {
 public:
  // The starting text never reaches the log, since the override below is not yet in effect while
  // the base class is being constructed.
  RecordingItem(WriteLog* log, QString table)
      : QTableWidgetItem(QStringLiteral("before")), log_(log), table_(std::move(table)) {}
  void setData(int role, const QVariant& value) override {
    // Other roles, such as colours or alignment, are not text and are left out. The base call must
    // stay last: it can set off a handler that frees this very item, so no member may be used
    // after it.
    if (role == Qt::DisplayRole || role == Qt::EditRole) log_->emplace_back(table_, value.toString());
    QTableWidgetItem::setData(role, value);
  }

 private:
  // Not owned; it points at the fixture's log, which the cells of several tables share.
  WriteLog* log_;
  QString table_;
};

// Counts the change notifications of a table while it lives; never touches the items. Given
// the window's guard, only those its handler works on: a handler's own redraw writes under it.
class ChangeCounter {
 public:
  // The guard is read through its pointer at the moment of each notification, so it reflects the
  // window's state then and not when the counter was made. Without a guard every change counts.
  explicit ChangeCounter(QTableWidget* table, const bool* guard = nullptr)
      : connection_(QObject::connect(table, &QTableWidget::itemChanged, [this, guard] {
          if (!guard || !*guard) ++count_;
        })) {}
  // The lambda holds this object's address, and the connection has no receiver that would end it.
  // Left connected, a later change of the table would write into a destroyed counter.
  ~ChangeCounter() { QObject::disconnect(connection_); }
  int count() const { return count_; }

 private:
  int count_ = 0;
  QMetaObject::Connection connection_;
};

// The item's rectangle is in viewport coordinates, so the events go to the viewport and not to the
// list. A plain click comes before the double-click, as with a real mouse. The assertion leaves
// just this helper: a caller goes on even when the row does not exist.
void DoubleClick(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr);
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

class Pickers : public FilesTest {
 protected:
  // The unique pointers own the windows, and the globals are plain aliases through which the
  // program finds them. The three target dialogs are in place before the two pickers are made.
  void SetUp() override {
    FilesTest::SetUp();
    macroWindow = std::make_unique<Macro>();
    rgbWindow = std::make_unique<Rgb>();
    kelvWindow = std::make_unique<Kelv>();
    macro = macroWindow.get();
    rgb = rgbWindow.get();
    kelv = kelvWindow.get();
    esfWindow = std::make_unique<Esf>();
    projWindow = std::make_unique<Proj>();
    esf = esfWindow.get();
    proj = projWindow.get();
  }
  // The globals are cleared here, while the windows themselves live until the fixture is
  // destroyed. ESF is global as well, and its entries would otherwise carry over into the next
  // test.
  void TearDown() override {
    esf = nullptr;
    proj = nullptr;
    macro = nullptr;
    rgb = nullptr;
    kelv = nullptr;
    ESF.clear();
    FilesTest::TearDown();
  }

  // The three dialogs and the main window each name their table "Port", so one lookup serves them
  // all.
  QTableWidget* Table(QMainWindow* w) { return w->findChild<QTableWidget*>(QStringLiteral("Port")); }

  // Puts recording cells into a dialog's table (its handler kept quiet meanwhile) and selects them.
  void Arm(QMainWindow* w, bool& changing, const QString& name, std::initializer_list<std::pair<int, int>> cells) {
    QTableWidget* table = Table(w);
    changing = true;
    // The tables are grown to at least 3 by 3 and never shrunk, so that cells up to (2,2) exist;
    // setItem does nothing outside the table's size.
    table->setRowCount(std::max(table->rowCount(), 3));
    table->setColumnCount(std::max(table->columnCount(), 3));
    table->clearSelection();
    for (auto [row, column] : cells) {
      // The table takes ownership of the new item and deletes the one that was there. A handler
      // that redraws the table replaces recording cells in the same way, so they must be armed
      // again before the next pick.
      table->setItem(row, column, new RecordingItem(&log, name));
      table->item(row, column)->setSelected(true);
    }
    changing = false;
  }
  // Arming all three tables means that a write into the wrong one also shows up in the log, under
  // that table's name.
  void ArmAll() {
    Arm(macro, macro->Changing, QStringLiteral("macro"), {{1, 1}});
    Arm(rgb, rgb->Changing, QStringLiteral("rgb"), {{1, 1}});
    Arm(kelv, kelv->Changing, QStringLiteral("kelv"), {{1, 1}});
  }
  // The list is filled from the global ESF, so that is set first. The wait makes sure the window
  // is laid out before a test computes mouse positions in it.
  void ShowEsf(const QStringList& entries) {
    ESF = entries;
    esf->Fill();
    esf->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(esf));
  }
  QListWidget* EsfList() { return esf->findChild<QListWidget*>(QStringLiteral("Esf")); }
  QListWidget* ProjList() { return proj->findChild<QListWidget*>(QStringLiteral("Proj")); }

  // A library and a current device whose port table takes group addresses in SET and STATE.
  void CurrentRelay() {
    DEVICES = Ordered::parse(R"({"Relay": {"CODE": "relay", "INST": ["on"]}})");
    CODE = Ordered::parse(R"({"relay": {"SET": "s", "STATE": "st", "MIN": "", "MAX": "", "STEP": "", "OPT": "o",
                                         "INST": "info"}})");
    PARA = Ordered::parse(R"({"on": {"SET": "x", "STATE": "x", "MIN": "", "MAX": "", "STEP": "", "TYPE": "t",
                                      "OPT": "x"}})");
    PROJECT.Devices = Ordered::parse(R"({"Zone1": {"Kitchen": {"Relay": {"INST": {"on": {"SET": "", "STATE": "",
        "MIN": "", "MAX": "", "STEP": "", "TYPE": "t", "OPT": "bit"}}, "CODE": "relay"}}}})");
    PROJECT.Station_Cur = QStringLiteral("Zone1");
    PROJECT.Room_Cur = QStringLiteral("Kitchen");
    PROJECT.Device_Cur = QStringLiteral("Relay");
    main->Show();
  }
  // Reads the project and not the table cell, so it shows what the port table's handler accepted.
  std::string StoredSet() { return PROJECT.Devices["Zone1"]["Kitchen"]["Relay"]["INST"]["on"]["SET"]; }

  std::unique_ptr<Macro> macroWindow;
  std::unique_ptr<Rgb> rgbWindow;
  std::unique_ptr<Kelv> kelvWindow;
  std::unique_ptr<Esf> esfWindow;
  std::unique_ptr<Proj> projWindow;
  WriteLog log;
};

}  // namespace

TEST_F(Pickers, EsfListShowsTextOrderWhileEsfKeepsFileOrder) {
  const QStringList fileOrder{"1/2/1 c", "1/1/10 b", "1/1/2 a"};
  ShowEsf(fileOrder);
  // The order is that of text, not of numbers: "1/1/10" comes before "1/1/2" because "1" sorts
  // before "2".
  EXPECT_EQ(Texts(EsfList()), (QStringList{"1/1/10 b", "1/1/2 a", "1/2/1 c"}));
  EXPECT_EQ(ESF, fileOrder);
}

TEST_F(Pickers, EsfPickWritesTheAddressAloneIntoTheTargetsTable) {
  ArmAll();
  for (const char* target : {"macro", "rgb", "kelv"}) {
    SCOPED_TRACE(target);
    log.clear();
    ArmAll();
    // Cleared again after arming, so the log holds nothing but what the pick itself writes.
    log.clear();
    const bool macroTarget = target == QLatin1String("macro");
    const bool rgbTarget = target == QLatin1String("rgb");
    // Made after arming, whose own changes are therefore not counted. With the guard, the
    // handler's redraw does not count either, which leaves exactly one change for the pick.
    ChangeCounter changed(Table(macroTarget ? static_cast<QMainWindow*>(macro)
                                : rgbTarget ? static_cast<QMainWindow*>(rgb)
                                            : static_cast<QMainWindow*>(kelv)),
                          macroTarget ? &macro->Changing
                          : rgbTarget ? &rgb->Changing
                                      : &kelv->Changing);
    // The second entry ends in another address, 7/7/7, and has double blanks, yet just the leading
    // 1/2/3 may reach the cell.
    ShowEsf({"4/ 5 /6 Kitchen  spaced", "1/2/3 Kitchen light  Switch 7/7/7"});
    esf->Return = QLatin1String(target);
    DoubleClick(EsfList(), 0);  // sorted: "1/2/3 ..." first
    EXPECT_EQ(log, (WriteLog{{QLatin1String(target), QStringLiteral("1/2/3")}}));
    EXPECT_EQ(changed.count(), 1) << "the table's change handler hears of it";
    EXPECT_FALSE(esf->isVisible());
  }

  // A middle part with blanks goes as it stands; the target judges it.
  log.clear();
  ArmAll();
  log.clear();
  ShowEsf({"4/ 5 /6 Kitchen  spaced"});
  esf->Return = QStringLiteral("rgb");
  DoubleClick(EsfList(), 0);
  // Cutting the entry at its first blank would give "4/". The address runs to the end of its third
  // part, with the inner blanks kept.
  EXPECT_EQ(log, (WriteLog{{QStringLiteral("rgb"), QStringLiteral("4/ 5 /6")}}));
}

TEST_F(Pickers, EsfPickIntoTheMainPortTableIsJudgedByItsHandler) {
  CurrentRelay();
  QTableWidget* port = Table(main.get());
  // Pins the layout used below: row 1 is the parameter "on", and its column 1 is SET.
  ASSERT_EQ(port->item(1, 0)->text(), QStringLiteral("on"));
  struct Case {
    const char* entry;
    const char* stored;
  } cases[] = {{"1/2/3 Kitchen light", "1/2/3"}, {"31/7/255 top", "31/7/255"}, {"32/0/0 out of range", "31/7/255"}};
  // The cases build on each other. The handler refuses 32/0/0, so the stored value is still
  // 31/7/255 from the case before; reordering them would break the expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    port->clearSelection();
    port->item(1, 1)->setSelected(true);
    ShowEsf({QString::fromUtf8(c.entry)});
    esf->Return = QStringLiteral("main");
    DoubleClick(EsfList(), 0);
    EXPECT_EQ(StoredSet(), c.stored);
    EXPECT_FALSE(esf->isVisible());
  }
}

TEST_F(Pickers, EsfPickWithoutATargetOrCellWritesNothingAndCloses) {
  ArmAll();
  log.clear();
  // No target at all, a name that is not a table's, and a known name in the wrong case: target
  // names are compared exactly, so "Main" is not "main".
  for (std::optional<QString> target : {std::optional<QString>(), std::optional<QString>(QStringLiteral("proj")),
                                        std::optional<QString>(QStringLiteral("Main"))}) {
    ShowEsf({"1/2/3 x"});
    esf->Return = target;
    DoubleClick(EsfList(), 0);
    EXPECT_FALSE(esf->isVisible());
  }
  EXPECT_TRUE(log.empty());

  // No selected cell in the target table.
  Table(macro)->clearSelection();
  ShowEsf({"1/2/3 x"});
  esf->Return = QStringLiteral("macro");
  DoubleClick(EsfList(), 0);
  EXPECT_FALSE(esf->isVisible());
  EXPECT_TRUE(log.empty());
}

TEST_F(Pickers, OnlyTheFirstSelectedCellReceivesTheAddress) {
  // Two cells are selected, but both log under the same name, so the log proves just that one
  // write happened. Which cell got it is read from the table afterwards.
  Arm(kelv, kelv->Changing, QStringLiteral("kelv"), {{1, 1}, {2, 2}});
  log.clear();
  ShowEsf({"1/2/3 x"});
  esf->Return = QStringLiteral("kelv");
  DoubleClick(EsfList(), 0);
  ASSERT_EQ(log.size(), 1u);
  // The dialog's handler took the address and redrew its table (which freed the cells written).
  EXPECT_EQ(kelv->W, QStringLiteral("1/2/3"));
  EXPECT_EQ(Table(kelv)->item(1, 1)->text(), QStringLiteral("1/2/3"));
  EXPECT_TRUE(kelv->CS.isEmpty());
}

TEST_F(Pickers, EsfOpenReadsAnotherExportAndKeepsTheTarget) {
  ShowEsf({"9/9/9 old"});
  esf->Return = QStringLiteral("rgb");
  answer = testing_support::SourcePath(QStringLiteral("tests/data/ets_export_lf.esf"));
  QTest::mouseClick(esf->findChild<QPushButton*>(QStringLiteral("Open")), Qt::LeftButton);
  EXPECT_TRUE(esf->isVisible());
  EXPECT_EQ(EsfList()->count(), 7);
  EXPECT_TRUE(EsfList()->item(0)->text().startsWith(QStringLiteral("0/0/0 ")));
  // Reading another export leaves the target alone, so a pick made afterwards still goes to the
  // table that asked for it.
  EXPECT_EQ(esf->Return, QStringLiteral("rgb"));

  // A cancelled dialog leaves the picker open with an empty list; a double-click picks nothing.
  ArmAll();
  log.clear();
  answer.clear();
  QTest::mouseClick(esf->findChild<QPushButton*>(QStringLiteral("Open")), Qt::LeftButton);
  EXPECT_TRUE(esf->isVisible());
  EXPECT_EQ(EsfList()->count(), 0);
  EXPECT_TRUE(ESF.isEmpty());
  // The list is empty, so the DoubleClick helper would fail to find an item. The event goes to a
  // fixed point in the viewport instead.
  QTest::mouseDClick(EsfList()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_TRUE(log.empty());
}

// Both ways of closing merely hide the picker: its entries survive and it can be shown again. The
// target also outlasts the Close button.
TEST_F(Pickers, ClosingAPickerChangesOnlyItsVisibility) {
  ShowEsf({"1/2/3 x"});
  esf->Return = QStringLiteral("macro");
  QTest::mouseClick(esf->findChild<QPushButton*>(QStringLiteral("Close")), Qt::LeftButton);
  EXPECT_FALSE(esf->isVisible());
  EXPECT_EQ(ESF, QStringList{"1/2/3 x"});
  EXPECT_EQ(EsfList()->count(), 1);
  EXPECT_EQ(esf->Return, QStringLiteral("macro"));
  esf->show();
  esf->close();  // the title bar's close
  EXPECT_FALSE(esf->isVisible());
  EXPECT_EQ(EsfList()->count(), 1);

  proj->Init(QStringLiteral("macro"));
  QTest::mouseClick(proj->findChild<QPushButton*>(QStringLiteral("Close")), Qt::LeftButton);
  EXPECT_FALSE(proj->isVisible());
  EXPECT_EQ(proj->Return, QStringLiteral("macro"));
}

TEST_F(Pickers, ProjListsEveryAddressOfTheProjectSorted) {
  // Covers what is left out of the list: an empty address, a key that is absent, as STATE of
  // "scene" is, and a room without devices.
  PROJECT.Devices = Ordered::parse(R"({
    "Zone2": {"Hall": {"Lamp": {"INST": {"on": {"SET": "1/1/1", "STATE": "1/1/2"},
                                          "level": {"SET": "", "STATE": "1/1/4"},
                                          "scene": {"SET": "1/1/5"},
                                          "none": {"SET": "", "STATE": ""}}, "CODE": "light"}}},
    "Zone1": {"Bad": {"Lamp": {"INST": {"on": {"SET": "1/1/1", "STATE": ""}}, "CODE": "light"}},
              "Empty": {}}
  })");
  proj->Init(QStringLiteral("macro"));
  EXPECT_TRUE(proj->isVisible());
  EXPECT_EQ(proj->Return, QStringLiteral("macro"));
  // The whole line is the sort key, so Zone1 comes first although the project holds Zone2 first.
  // The address 1/1/1 is listed twice, once for each place that uses it.
  EXPECT_EQ(Texts(ProjList()), (QStringList{
                                   "Zone1.Bad.Lamp.on SET (1/1/1)",
                                   "Zone2.Hall.Lamp.level STATE (1/1/4)",
                                   "Zone2.Hall.Lamp.on SET (1/1/1)",
                                   "Zone2.Hall.Lamp.on STATE (1/1/2)",
                                   "Zone2.Hall.Lamp.scene SET (1/1/5)",
                               }));
  proj->close();

  // The project changed: the next opening lists what it holds now.
  PROJECT.Devices["Zone2"]["Hall"].erase("Lamp");
  // The list is gathered anew on each Init, so the erased lamp's entries are gone and one line
  // remains.
  proj->Init(QStringLiteral("macro"));
  EXPECT_EQ(Texts(ProjList()), QStringList{"Zone1.Bad.Lamp.on SET (1/1/1)"});
  proj->close();

  // A project without addresses opens an empty list; Open then writes nothing and closes.
  PROJECT.Devices = Ordered::parse(R"({"Zone1": {}})");
  ArmAll();
  log.clear();
  proj->Init(QStringLiteral("macro"));
  EXPECT_EQ(ProjList()->count(), 0);
  QTest::mouseClick(proj->findChild<QPushButton*>(QStringLiteral("Open")), Qt::LeftButton);
  EXPECT_FALSE(proj->isVisible());
  EXPECT_TRUE(log.empty());
}

TEST_F(Pickers, ProjGatheringErrorKeepsTheListAndDoesNotOpen) {
  // A successful opening first leaves one known entry in the list, against which the failing ones
  // below are compared.
  PROJECT.Devices = Ordered::parse(R"({"Z": {"R": {"D": {"INST": {"on": {"SET": "1/1/1"}}, "CODE": "x"}}}})");
  proj->Init(QStringLiteral("macro"));
  proj->close();
  for (const char* tree :
       {R"({"Z": {"R": {"D": {"CODE": "x"}}}})", R"({"Z": {"R": {"D": {"INST": ["on"], "CODE": "x"}}}})"}) {
    SCOPED_TRACE(tree);
    PROJECT.Devices = Ordered::parse(tree);
    // The target is set before the gathering, so it is already "other" when the error comes. The
    // list is replaced and the window shown only once the gathering has succeeded, so the old
    // entry stays and the picker remains hidden.
    EXPECT_ANY_THROW(proj->Init(QStringLiteral("other")));
    EXPECT_EQ(proj->Return, QStringLiteral("other"));
    EXPECT_FALSE(proj->isVisible());
    EXPECT_EQ(Texts(ProjList()), QStringList{"Z.R.D.on SET (1/1/1)"});
  }
}

// Values of other kinds that a file or a download brings are listed as their JSON text, as the
// port table shows them.
TEST_F(Pickers, ProjListsValuesOfOtherKindsAsTheirJsonText) {
  // Unlike an empty string, null is not skipped: it is listed as "null". The array keeps its
  // quotes and brackets, while a plain string address is shown bare.
  PROJECT.Devices = Ordered::parse(R"({"Z": {"R": {"D": {"INST": {
      "on": {"SET": 12, "STATE": null}, "level": {"SET": ["1/1/7", 1.5], "STATE": true}}, "CODE": "x"}}}})");
  proj->Init(QStringLiteral("macro"));
  EXPECT_TRUE(proj->isVisible());
  EXPECT_EQ(Texts(ProjList()), (QStringList{
                                   "Z.R.D.level SET ([\"1/1/7\", 1.5])",
                                   "Z.R.D.level STATE (true)",
                                   "Z.R.D.on SET (12)",
                                   "Z.R.D.on STATE (null)",
                               }));
  proj->close();
}

TEST_F(Pickers, ProjPickWritesTheAddressIntoTheTargetsTable) {
  PROJECT.Devices = Ordered::parse(R"({"Z": {"R": {"D": {"INST": {"on": {"SET": "1/1/1", "STATE": "2/2/2"}},
                                                        "CODE": "x"}}}})");
  struct Case {
    const char* target;
    QMainWindow* window;
    const bool* guard;
  } cases[] = {{"macro", macro, &macro->Changing}, {"rgb", rgb, &rgb->Changing}, {"kelv", kelv, &kelv->Changing}};
  for (const Case& c : cases) {
    // Row 0 is the SET entry and row 1 the STATE entry, because "on SET" sorts before "on STATE".
    for (int row : {0, 1}) {
      SCOPED_TRACE(std::string(c.target) + " row " + std::to_string(row));
      // Needed in every round, since the previous pick's handler may have redrawn the table and
      // freed its recording cells.
      ArmAll();
      log.clear();
      ChangeCounter changed(Table(c.window), c.guard);
      proj->Init(QLatin1String(c.target));
      // Init shows the window itself; the wait lets its layout settle before the click position is
      // computed.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(proj));
      DoubleClick(ProjList(), row);
      EXPECT_EQ(log,
                (WriteLog{{QLatin1String(c.target), row == 0 ? QStringLiteral("1/1/1") : QStringLiteral("2/2/2")}}));
      EXPECT_EQ(changed.count(), 1);
      EXPECT_FALSE(proj->isVisible());
    }
  }

  // Open picks the current entry the same way.
  ArmAll();
  log.clear();
  proj->Init(QStringLiteral("macro"));
  // Makes the STATE entry current without a mouse, so that Open has something other than the first
  // row to pick.
  ProjList()->setCurrentRow(1);
  QTest::mouseClick(proj->findChild<QPushButton*>(QStringLiteral("Open")), Qt::LeftButton);
  EXPECT_EQ(log, (WriteLog{{QStringLiteral("macro"), QStringLiteral("2/2/2")}}));
}

TEST_F(Pickers, ProjPickThatCannotWriteClosesWithoutWriting) {
  PROJECT.Devices = Ordered::parse(R"({"Z": {"R": {"D": {"INST": {"on": {"SET": "1/1/1"}}, "CODE": "x"}}}})");
  ArmAll();
  log.clear();

  // No current entry.
  proj->Init(QStringLiteral("macro"));
  // Done after Init, which fills the list anew; Open then finds no current entry.
  ProjList()->setCurrentItem(nullptr);
  QTest::mouseClick(proj->findChild<QPushButton*>(QStringLiteral("Open")), Qt::LeftButton);
  EXPECT_FALSE(proj->isVisible());

  // The main window's port table and targets of no table.
  for (const char* target : {"main", "other", ""}) {
    proj->Init(QLatin1String(target));
    DoubleClick(ProjList(), 0);
    EXPECT_FALSE(proj->isVisible());
  }

  // No selected cell in the step table.
  Table(macro)->clearSelection();
  proj->Init(QStringLiteral("macro"));
  DoubleClick(ProjList(), 0);
  EXPECT_FALSE(proj->isVisible());
  // One check at the end is enough: the log was last cleared before the first pick, so a write by
  // any of the picks above would still be in it.
  EXPECT_TRUE(log.empty());
}
