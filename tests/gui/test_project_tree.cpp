// Selecting, adding, renaming and deleting rooms and devices with real clicks and edits.

#include <QLineEdit>

#include "tree_fixture.h"

namespace {

using tree::Device;
using tree::MainTest;

// Counts redraws by the emptying of the zone list that every redraw starts with.
struct RedrawCounter {
  explicit RedrawCounter(QListWidget* station) : station_(station), before_(station->item(0)) {}
  // A redraw replaces every item, so the first item is another object afterwards.
  bool Redrawn() const { return station_->item(0) != before_; }
  QListWidget* station_;
  QListWidgetItem* before_;
};

TEST_F(MainTest, ClicksSelectEachLevel) {
  Make();
  Sample();
  ClickItem(List("Device"), "l1");
  EXPECT_EQ(PROJECT.Device_Cur, QString("l1"));
  EXPECT_EQ(Port()->item(1, 0)->text(), "level");

  // A click on the current item does not redraw.
  RedrawCounter same(List("Station"));
  ClickItem(List("Device"), "l1");
  EXPECT_FALSE(same.Redrawn());

  // Another zone with no room of the current name: its first room and device.
  ClickItem(List("Station"), "Zone2");
  EXPECT_EQ(PROJECT.Station_Cur, "Zone2");
  EXPECT_EQ(PROJECT.Room_Cur, QString("C"));
  EXPECT_EQ(PROJECT.Device_Cur, QString("p1"));
  // A new room keeps the device name where that room has such a device.
  ClickItem(List("Station"), "Zone1");
  EXPECT_EQ(PROJECT.Room_Cur, QString("A"));
  ClickItem(List("Room"), "B");
  EXPECT_EQ(List("Device")->count(), 0);
  EXPECT_EQ(PROJECT.Device_Cur, QString("r1"));
}

TEST_F(MainTest, ZoneSwitchKeepsMatchingNames) {
  Make();
  Zone("Zone1")["A"]["x"] = Device("relay", {"on"});
  Zone("Zone1")["A"]["y"] = Device("relay", {"on"});
  Zone("Zone2")["B"]["x"] = Device("relay", {"on"});
  Zone("Zone2")["A"]["q"] = Device("relay", {"on"});
  Zone("Zone2")["A"]["y"] = Device("relay", {"on"});
  M().Show();
  ClickItem(List("Device"), "y");
  ClickItem(List("Station"), "Zone2");
  EXPECT_EQ(Current(List("Room")), "A");
  EXPECT_EQ(Current(List("Device")), "y");
  // A zone without rooms: empty lists, the names kept.
  ClickItem(List("Station"), "Zone3");
  EXPECT_EQ(List("Room")->count(), 0);
  EXPECT_EQ(PROJECT.Room_Cur, QString("A"));
  EXPECT_EQ(PROJECT.Device_Cur, QString("y"));
}

TEST_F(MainTest, FlatListClickAlwaysRedraws) {
  Make();
  Sample();
  ClickItem(List("Device_List"), "Zone2.C.p1");
  EXPECT_EQ(PROJECT.Station_Cur, "Zone2");
  EXPECT_EQ(PROJECT.Room_Cur, QString("C"));
  EXPECT_EQ(PROJECT.Device_Cur, QString("p1"));
  EXPECT_EQ(Current(List("Device")), "p1");
  RedrawCounter again(List("Station"));
  M().Device_List_Click();
  EXPECT_TRUE(again.Redrawn());
  // While the window redraws, the handlers do nothing.
  M().Changing = true;
  List("Device_List")->setCurrentRow(0);
  M().Device_List_Click();
  EXPECT_EQ(PROJECT.Station_Cur, "Zone2");
  M().Changing = false;
}

TEST_F(MainTest, AddRoomTakesTheFirstFreeNumber) {
  Make();
  Zone("Zone1")["Комната 1"] = Ordered::object();
  Zone("Zone1")["Комната 3"] = Ordered::object();
  M().Show();
  M().Room_Add();
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"Комната 1", "Комната 3", "Комната 2"}));
  EXPECT_EQ(PROJECT.Room_Cur, QString("Комната 2"));
  EXPECT_EQ(Current(List("Room")), "Комната 2");
  ASSERT_NE(Editor(List("Room")), nullptr);  // its name is open for typing
  qobject_cast<QLineEdit*>(Editor(List("Room")))->setText("Кухня.Главная");
  QTest::keyClick(Editor(List("Room")), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"Комната 1", "Комната 3", "Кухня Главная"}));
  EXPECT_EQ(Current(List("Room")), "Кухня Главная");

  // All 999 taken: nothing added, the current room opened for editing.
  for (int n = 1; n <= 999; ++n) Zone("Zone2")[S(QStringLiteral("Комната %1").arg(n))] = Ordered::object();
  PROJECT.Station_Cur = "Zone2";
  PROJECT.Room_Cur = "Комната 5";
  M().Show();
  M().Room_Add();
  EXPECT_EQ(Zone("Zone2").size(), 999u);
  EXPECT_EQ(PROJECT.Room_Cur, QString("Комната 5"));
  ASSERT_NE(Editor(List("Room")), nullptr);
  QTest::keyClick(Editor(List("Room")), Qt::Key_Escape);

  // No current zone: nothing at all.
  PROJECT.Devices = Ordered::object();
  M().Show();
  M().Room_Add();
  EXPECT_TRUE(PROJECT.Devices.empty());
}

TEST_F(MainTest, RenameRoomsAndDevicesInPlace) {
  Make();
  Sample();
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "r1";
  M().Show();
  // The first room renamed moves to the end with its devices; the paths follow.
  EditCurrent(List("Room"), "Hall (1)");
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"B", "Hall 1"}));
  EXPECT_EQ(Keys(Zone("Zone1")["Hall 1"]), QStringList({"r1", "l1"}));
  EXPECT_EQ(PROJECT.Room_Cur, QString("Hall 1"));
  EXPECT_EQ(Current(List("Room")), "Hall 1");
  EXPECT_EQ(Texts(List("Device_List")), QStringList({"Zone1.Hall 1.r1", "Zone1.Hall 1.l1", "Zone2.C.p1"}));

  // A name the zone holds, or the old name with a "." added: refused, the old name shown.
  EditCurrent(List("Room"), "B");
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"B", "Hall 1"}));
  EXPECT_EQ(Current(List("Room")), "Hall 1");
  EditCurrent(List("Room"), "Hall 1.");
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"B", "Hall 1"}));

  // Devices: the record moves under its new name, unchanged.
  const Ordered record = Zone("Zone1")["Hall 1"]["r1"];
  EditCurrent(List("Device"), "Relay/main");
  EXPECT_EQ(Keys(Zone("Zone1")["Hall 1"]), QStringList({"l1", "Relay main"}));
  EXPECT_EQ(Zone("Zone1")["Hall 1"]["Relay main"], record);
  EXPECT_EQ(PROJECT.Device_Cur, QString("Relay main"));
  EXPECT_EQ(Port()->item(1, 0)->text(), "on");
  EditCurrent(List("Device"), "l1");
  EXPECT_EQ(Keys(Zone("Zone1")["Hall 1"]), QStringList({"l1", "Relay main"}));

  // Only separators: the empty name, once; a second such rename is refused.
  EditCurrent(List("Device"), "...");
  EXPECT_EQ(Keys(Zone("Zone1")["Hall 1"]), QStringList({"l1", ""}));
  ClickItem(List("Device"), "l1");
  EditCurrent(List("Device"), "//");
  EXPECT_EQ(Keys(Zone("Zone1")["Hall 1"]), QStringList({"l1", ""}));
}

// Nothing applies a zone name, so neither a double-click nor F2 opens an editor on a zone;
// rooms keep theirs.
TEST_F(MainTest, ZonesOfferNoEditor) {
  Make();
  Sample();
  const auto doubleClick = [](QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  doubleClick(List("Station"), "Zone2");
  EXPECT_EQ(Editor(List("Station")), nullptr);
  QTest::keyClick(List("Station"), Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_EQ(Editor(List("Station")), nullptr);
  EXPECT_EQ(PROJECT.Station_Cur, "Zone2");
  EXPECT_EQ(Keys(PROJECT.Devices), QStringList({"Zone1", "Zone2", "Zone3", "Zone4", "Zone5"}));

  doubleClick(List("Room"), "C");
  EXPECT_NE(Editor(List("Room")), nullptr);
}

TEST_F(MainTest, DeleteRoomsAndDevices) {
  Make();
  Sample();
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "r1";
  M().Show();
  M().Device_Del();
  EXPECT_EQ(Keys(Zone("Zone1")["A"]), QStringList({"l1"}));
  EXPECT_EQ(PROJECT.Device_Cur, QString("l1"));  // the first remaining device
  EXPECT_EQ(Texts(List("Device_List")), QStringList({"Zone1.A.l1", "Zone2.C.p1"}));
  M().Device_Del();
  EXPECT_TRUE(Zone("Zone1")["A"].empty());
  EXPECT_EQ(List("Device")->count(), 0);
  M().Device_Del();  // no current device: nothing
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B"}));

  M().Room_Del();
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"B"}));
  EXPECT_EQ(PROJECT.Room_Cur, QString("B"));
  M().Room_Del();
  EXPECT_TRUE(Zone("Zone1").empty());
  EXPECT_EQ(List("Room")->count(), 0);
  EXPECT_EQ(PROJECT.Room_Cur, QString("B"));  // kept until another room is current

  // The only room of Zone2 with its device: gone from the flat list.
  ClickItem(List("Station"), "Zone2");
  M().Room_Del();
  EXPECT_EQ(List("Device_List")->count(), 0);
  M().Room_Del();  // no current room: nothing
  EXPECT_EQ(Keys(PROJECT.Devices).size(), 5);
}

// An edit committed through the list's own editor runs the rename from inside the list's
// change signal, and the rename redraws: the items must outlive that signal (ASan checks).
TEST_F(MainTest, RedrawFromInsideChangeSignals) {
  Make();
  Sample();
  PROJECT.Room_Cur = "A";
  M().Show();
  for (int i = 0; i < 3; ++i) {
    EditCurrent(List("Room"), QStringLiteral("Room %1").arg(i));
    EditCurrent(List("Device"), QStringLiteral("Dev %1").arg(i));
  }
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"B", "Room 2"}));
  EXPECT_EQ(Zone("Zone1")["Room 2"].size(), 2u);
  EXPECT_TRUE(Zone("Zone1")["Room 2"].contains("Dev 2"));
  // A typed port cell: the validation stores and redraws inside the table's signal.
  QTableWidget* port = Port();
  int row = -1;
  for (int r = 1; r < port->rowCount(); ++r)
    if (port->item(r, 0)->text() == "on") row = r;
  ASSERT_GT(row, 0);
  port->setCurrentCell(row, 1);
  QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, port->visualItemRect(port->item(row, 1)).center());
  QApplication::processEvents();
  if (!Editor(port)) port->editItem(port->item(row, 1));  // the click opens it already
  QWidget* editor = Editor(port);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "3/4/5");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  const std::string device = S(*PROJECT.Device_Cur);
  EXPECT_EQ(Zone("Zone1")["Room 2"][device]["INST"]["on"]["SET"], "3/4/5");
  EXPECT_EQ(port->item(row, 1)->text(), "3/4/5");

  // Code that holds an item across the change it makes (a picker writing into the selected
  // cell, the menu's clear) still finds it alive after the redraw that change started.
  port->setCurrentCell(row, 2);
  QTableWidgetItem* cell = port->item(row, 2);
  cell->setText("6/6/6");
  EXPECT_EQ(cell->text(), "6/6/6");
  EXPECT_NE(port->item(row, 2), cell);  // the table was drawn anew
  EXPECT_EQ(Zone("Zone1")["Room 2"][device]["INST"]["on"]["STATE"], "6/6/6");
  QListWidgetItem* item = List("Room")->currentItem();
  item->setText("Held");
  EXPECT_EQ(item->text(), "Held");
  EXPECT_TRUE(Zone("Zone1").contains("Held"));
  QApplication::processEvents();  // the old items are freed from the event loop
}

}  // namespace
