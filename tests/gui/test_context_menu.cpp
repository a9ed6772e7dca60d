// The main window's right-click menus, driven through real context-menu events and the real
// QMenu popups they open.

#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include "gui/files/esf.h"
#include "gui/kit/file_dialog.h"
#include "menu_driver.h"
#include "test_support.h"
#include "tree_fixture.h"

namespace {

using menu_driver::MenuDriver;
using tree::Device;
using tree::MainTest;

// Each helper call is one complete right click: it sends the event, lets the driver answer
// whatever opens, and hands back one string per menu with the entries joined by '|'.
class ContextMenu : public MainTest {
 protected:
  // A right click at a point of a widget (its own coordinates); returns the menus seen.
  QStringList RightClick(QWidget* widget, QPoint local, QStringList answers = {}, int* dialogs = nullptr) {
    // The driver must exist before the event is sent, because it has to answer menus that open
    // while sendEvent is still running.
    MenuDriver driver(std::move(answers));
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
    // Work queued by the chosen entry runs here, before the driver's records are read.
    QApplication::processEvents();
    if (dialogs) *dialogs = driver.dialogs;
    return driver.menus;
  }
  QStringList RightClick(QWidget* widget, QStringList answers = {}) {
    return RightClick(widget, widget->rect().center(), std::move(answers));
  }
  void SelectPort(int row, int column) {
    Port()->setCurrentCell(row, column);
    // A cell that cannot be selected leaves the selection empty and fails here. The ASSERT leaves
    // only this helper, not the calling test, so callers pick selectable cells.
    ASSERT_FALSE(Port()->selectedItems().isEmpty());
  }
};

const QString kZoneMenu = "Очистить|Скопировать все устройства";
const QString kPortMenu = "Очистить|Выбрать из esf|Загрузить esf";

TEST_F(ContextMenu, WhichMenusOpen) {
  Make();
  // Zone1 without rooms: zone menu; room menu with "Добавить" alone; no device or type menu.
  EXPECT_EQ(RightClick(List("Station")), QStringList({kZoneMenu}));
  EXPECT_EQ(RightClick(List("Room")), QStringList({"Добавить"}));
  EXPECT_EQ(RightClick(List("Device")), QStringList());
  EXPECT_EQ(RightClick(List("Device_Type")), QStringList());
  EXPECT_EQ(RightClick(Port()), QStringList());
  EXPECT_EQ(RightClick(W<QWidget>(&M(), "Open")), QStringList());

  Sample();
  // The tests write the stored selection straight into PROJECT; Show then brings the lists in line
  // with it.
  PROJECT.Room_Cur = "A";
  M().Show();
  EXPECT_EQ(RightClick(List("Room")), QStringList({"Добавить|Удалить"}));
  EXPECT_EQ(RightClick(List("Device")), QStringList({"Удалить"}));
  EXPECT_EQ(RightClick(List("Device_Type")), QStringList({"Добавить"}));
  // The port table only over an address cell.
  for (int column = 0; column < 7; ++column) {
    // Columns that cannot be selected are passed over, since SelectPort would fail on them. Of the
    // others only 1 and 2 may open the port menu.
    if (Port()->item(1, column)->flags() & Qt::ItemIsSelectable) {
      SelectPort(1, column);
    } else {
      Port()->clearSelection();
      continue;
    }
    EXPECT_EQ(RightClick(Port()), column == 1 || column == 2 ? QStringList({kPortMenu}) : QStringList()) << column;
  }
  // No selected cell: no menu, a trace.
  Port()->clearSelection();
  // The trace goes to standard output, so capturing has to start before the click.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RightClick(Port()), QStringList());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
}

// Pins which border pixels belong to the list's area: the first column and row are outside, the
// last ones inside. In a list 100 pixels wide, x = 0 opens nothing and x = 99 opens the zone menu.
TEST_F(ContextMenu, EdgesOfTheAreas) {
  Make();
  QListWidget* station = List("Station");
  const int w = station->width(), h = station->height();
  EXPECT_EQ(RightClick(station, QPoint(0, h / 2)), QStringList());
  EXPECT_EQ(RightClick(station, QPoint(w / 2, 0)), QStringList());
  EXPECT_EQ(RightClick(station, QPoint(w - 1, h / 2)), QStringList({kZoneMenu}));
  EXPECT_EQ(RightClick(station, QPoint(w / 2, h - 1)), QStringList({kZoneMenu}));
}

TEST_F(ContextMenu, NoZoneNoMenu) {
  Make();
  // With no zone at all there is no current one either, so both lists must stay without a menu and
  // leave some output instead.
  PROJECT.Devices = Ordered::object();
  M().Show();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RightClick(List("Station")), QStringList());
  EXPECT_EQ(RightClick(List("Room")), QStringList());
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ContextMenu, SelectionChecksRunFirst) {
  Make();
  Sample();
  // The list shows Zone2 current while the stored name says Zone1: the check applies it.
  {
    // Blocked signals keep the row change from the window's handlers, so the list and the stored
    // name disagree, as the ASSERT below confirms.
    const QSignalBlocker quiet(List("Station"));
    List("Station")->setCurrentRow(1);
  }
  ASSERT_EQ(PROJECT.Station_Cur, "Zone1");
  // "Open" has no menu of its own, yet the click brings the stored zone up to date, and the
  // current room moves to C of Zone2. The selection check therefore does not depend on a menu
  // opening.
  RightClick(W<QWidget>(&M(), "Open"));
  EXPECT_EQ(PROJECT.Station_Cur, "Zone2");
  EXPECT_EQ(PROJECT.Room_Cur, QString("C"));
}

TEST_F(ContextMenu, DismissChangesNothing) {
  Make();
  Sample();
  const Ordered before = PROJECT.Devices;
  // The item pointer serves as a redraw detector: a rebuilt list would hold a new item in row 0.
  QListWidgetItem* first = List("Station")->item(0);
  // The empty answer picks no entry, which closes the menu without a choice.
  EXPECT_EQ(RightClick(List("Station"), {""}), QStringList({kZoneMenu}));
  EXPECT_EQ(RightClick(List("Room"), {""}).size(), 1);
  EXPECT_EQ(RightClick(List("Device"), {""}).size(), 1);
  EXPECT_EQ(PROJECT.Devices, before);
  EXPECT_EQ(List("Station")->item(0), first);  // not redrawn
}

TEST_F(ContextMenu, ClearTheZone) {
  Make();
  Sample();
  RightClick(List("Station"), {"Очистить"});
  EXPECT_TRUE(Zone("Zone1").is_object() && Zone("Zone1").empty());
  // Clearing empties the zone but keeps its key, so there are still five zones and Zone1 stays
  // current.
  EXPECT_EQ(Keys(PROJECT.Devices).size(), 5);
  EXPECT_EQ(Current(List("Station")), "Zone1");
  EXPECT_EQ(List("Room")->count(), 0);
  EXPECT_EQ(List("Device")->count(), 0);
  EXPECT_EQ(Port()->rowCount(), 0);
  // The list of all devices follows at once: Zone1's entries are gone and the one device of Zone2
  // remains.
  EXPECT_EQ(Texts(List("Device_List")), QStringList({"Zone2.C.p1"}));
  EXPECT_FALSE(M().Changing);
}

TEST_F(ContextMenu, CopyAllRoomsOfTheOtherZones) {
  Make();
  // Room D exists only in the target and B in two sources, which shows how copying treats both.
  // The expected rooms are A, B and C: D is dropped, so the zone is replaced and not merged, and B
  // holds just b3, so a later zone's room replaces an earlier one whole, without joining b2 to it.
  Zone("Zone1")["D"]["old"] = Device("relay", {"on"});
  Zone("Zone2")["A"]["a1"] = Device("relay", {"on"});
  Zone("Zone2")["B"]["b2"] = Device("relay", {"on"});
  Zone("Zone3")["B"]["b3"] = Device("light", {"level"});
  Zone("Zone3")["C"]["c3"] = Device("plain", {"on"});
  M().Show();
  // Copies taken before the click, to prove that the source zones are left alone.
  const Ordered zone2 = Zone("Zone2"), zone3 = Zone("Zone3");
  RightClick(List("Station"), {"Скопировать все устройства"});
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B", "C"}));
  EXPECT_EQ(Keys(Zone("Zone1")["B"]), QStringList({"b3"}));
  EXPECT_EQ(Zone("Zone1")["B"], zone3["B"]);
  EXPECT_EQ(Zone("Zone2"), zone2);
  EXPECT_EQ(Zone("Zone3"), zone3);
  EXPECT_EQ(Texts(List("Device_List")).first(), "Zone1.A.a1");
  EXPECT_EQ(Texts(List("Room")), QStringList({"A", "B", "C"}));
  EXPECT_FALSE(M().Changing);

  // The copies share nothing with their sources.
  Zone("Zone1")["A"]["a1"]["INST"]["on"]["SET"] = "9/9/9";
  EXPECT_EQ(Zone("Zone2")["A"]["a1"]["INST"]["on"]["SET"], zone2["A"]["a1"]["INST"]["on"]["SET"]);
  PROJECT.Station_Cur = "Zone1";
  PROJECT.Room_Cur = "A";
  M().Show();
  M().Room_Del();
  EXPECT_TRUE(Zone("Zone2").contains("A"));

  // No other zone with rooms: the current zone ends empty.
  for (const char* z : {"Zone2", "Zone3"}) Zone(z) = Ordered::object();
  RightClick(List("Station"), {"Скопировать все устройства"});
  EXPECT_TRUE(Zone("Zone1").empty());
}

TEST_F(ContextMenu, RoomDeviceAndTypeEntries) {
  Make();
  Sample();
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "r1";
  M().Show();
  RightClick(List("Device"), {"Удалить"});
  EXPECT_EQ(Keys(Zone("Zone1")["A"]), QStringList({"l1"}));
  RightClick(List("Room"), {"Добавить"});
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B", "Комната 1"}));
  // A new room opens an inline editor; Escape ends it so that the next right click meets a list
  // that is not being edited.
  if (QWidget* editor = Editor(List("Room"))) QTest::keyClick(editor, Qt::Key_Escape);
  // Removing without selecting anything takes away "Комната 1", so adding a room also makes it the
  // current one.
  RightClick(List("Room"), {"Удалить"});
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B"}));
  // The type menu adds a device of the current type to the current room.
  ClickItem(List("Room"), "A");
  List("Device_Type")->setCurrentRow(6);  // "Plain"
  // Only the number of devices is compared, which keeps the test independent of the name the new
  // device gets.
  const size_t before = Zone("Zone1")["A"].size();
  RightClick(List("Device_Type"), {"Добавить"});
  EXPECT_EQ(Zone("Zone1")["A"].size(), before + 1);
  if (QWidget* editor = Editor(List("Device"))) QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_F(ContextMenu, PortEntries) {
  Make();
  Zone("Zone1")["A"]["r"] = Device("relay", {"on"});
  Zone("Zone1")["A"]["r"]["INST"]["on"]["STATE"] = "1/2/3";
  M().Show();
  // Column 2 is the STATE address and column 1 the SET address. Clearing acts on the selected cell
  // alone: STATE goes from 1/2/3 to empty while SET keeps 1/1/2.
  SelectPort(1, 2);
  RightClick(Port(), {"Очистить"});
  EXPECT_EQ(Zone("Zone1")["A"]["r"]["INST"]["on"]["STATE"], "");
  EXPECT_EQ(Port()->item(1, 2)->text(), "");
  EXPECT_EQ(Zone("Zone1")["A"]["r"]["INST"]["on"]["SET"], "1/1/2");

  // With addresses in ESF the picker opens at once for the main window.
  auto picker = std::make_unique<Esf>();
  // esf is a borrowed pointer to the picker owned by this test, so it is set back to null before
  // the picker is destroyed.
  esf = picker.get();
  ESF = QStringList({"Hall light 1/1/1", "Hall dim 1/1/2"});
  SelectPort(1, 1);
  int dialogs = 0;
  // The click is aimed at the selected cell itself, not at the middle of the table.
  RightClick(Port(), Port()->visualItemRect(Port()->item(1, 1)).center(), {"Выбрать из esf"}, &dialogs);
  EXPECT_EQ(esf->Return, QString("main"));
  EXPECT_TRUE(esf->isVisible());
  // Addresses were already loaded, so no dialog had to come first.
  EXPECT_EQ(dialogs, 0);
  esf->hide();
  esf = nullptr;
}

// While ESF is empty, picking starts with the export's file dialog; loading alone opens no picker.
TEST_F(ContextMenu, PortEntriesWithoutAddresses) {
  Make();
  Zone("Zone1")["A"]["r"] = Device("relay", {"on"});
  M().Show();
  auto picker = std::make_unique<Esf>();
  esf = picker.get();
  // Three paths: picking with the dialog cancelled shows nothing, picking with a file loads it and
  // shows the picker, and loading fills ESF without the picker.
  struct Case {
    const char* entry;
    bool chooseFile;  // the dialog answers with an export, else it is cancelled
    bool pickerShown;
  };
  const QString path = testing_support::SourcePath("tests/data/ets_export_lf.esf");
  for (const Case& c :
       {Case{"Выбрать из esf", false, false}, Case{"Выбрать из esf", true, true}, Case{"Загрузить esf", true, false}}) {
    SCOPED_TRACE(std::string(c.entry) + (c.chooseFile ? " chosen" : " cancelled"));
    // The second case fills ESF, and a filled ESF lets picking skip the file dialog, so each case
    // starts from an empty one.
    ESF.clear();
    esf->Return.reset();
    int asked = 0;
    // The handler captures this round's locals by reference and is therefore removed again before
    // the round ends.
    files::SetFileDialog([&](files::FileDialogKind, QWidget*, const QString&, const QString&, const QString&) {
      ++asked;
      return c.chooseFile ? path : QString();
    });
    SelectPort(1, 1);
    RightClick(Port(), {c.entry});
    files::SetFileDialog(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ESF.isEmpty(), !c.chooseFile);
    EXPECT_EQ(esf->isVisible(), c.pickerShown);
    if (c.pickerShown) {
      EXPECT_EQ(esf->Return, QString("main"));
      // The picker shows one row for each loaded address.
      EXPECT_EQ(W<QListWidget>(esf, "Esf")->count(), ESF.size());
    }
    esf->hide();
  }
  esf = nullptr;
  ESF.clear();
}

// A zone named by the empty text: both zone entries change and redraw nothing.
TEST_F(ContextMenu, ZoneEntriesWithAnEmptyZoneName) {
  Make();
  PROJECT.Devices = Ordered::object();
  PROJECT.Devices[""]["A"]["d"] = Device("relay", {"on"});
  // This second zone gives copying something to bring over: if it ran, the unnamed zone would hold
  // room B instead of A, and clearing would leave it without rooms. Either would show in the
  // comparison with the tree saved below.
  PROJECT.Devices["Other"]["B"]["e"] = Device("relay", {"on"});
  PROJECT.Station_Cur = "";
  M().Show();
  ASSERT_EQ(Current(List("Station")), "");
  const Ordered before = PROJECT.Devices;
  for (const char* entry : {"Очистить", "Скопировать все устройства"}) {
    QListWidgetItem* first = List("Station")->item(0);
    EXPECT_EQ(RightClick(List("Station"), {entry}), QStringList({kZoneMenu})) << entry;
    EXPECT_EQ(PROJECT.Devices, before) << entry;
    EXPECT_EQ(List("Station")->item(0), first) << entry;  // not redrawn
  }
}

}  // namespace
