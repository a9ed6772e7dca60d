// The main window's set-up, its redraw with the port table, the flat device list and the
// rebuild after a download, on the real designer file.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/kit/appearance.h"
#include "gui/main/port_draw.h"
#include "gui/main/redraw.h"
#include "tree_fixture.h"

namespace {

using tree::Device;
using tree::MainTest;

std::string Captured(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

TEST_F(MainTest, StateAfterSetUp) {
  std::string out = Captured([&] { Make(); });
  EXPECT_EQ(out, "");  // no stored address, an existing folder: nothing to report
  EXPECT_EQ(Keys(PROJECT.Devices), QStringList({"Zone1", "Zone2", "Zone3", "Zone4", "Zone5"}));
  for (auto it = PROJECT.Devices.begin(); it != PROJECT.Devices.end(); ++it) EXPECT_TRUE(it.value().empty());
  // Five distinct maps: a room of one zone is in no other.
  Zone("Zone2")["X"] = Ordered::object();
  EXPECT_TRUE(Zone("Zone1").empty());
  EXPECT_EQ(PROJECT.Station_Cur, "Zone1");
  EXPECT_FALSE(PROJECT.Room_Cur.has_value());
  EXPECT_FALSE(PROJECT.Device_Cur.has_value());
  EXPECT_FALSE(M().Changing);
  EXPECT_TRUE(M().KNX_IsScroll);
  EXPECT_TRUE(M().LUMO_IsScroll);
  EXPECT_TRUE(PROJECT.Ts.is_object() && PROJECT.Ts.empty());
  EXPECT_TRUE(PROJECT.Pics.isEmpty());

  EXPECT_EQ(Texts(List("Station")), QStringList({"Zone1", "Zone2", "Zone3", "Zone4", "Zone5"}));
  EXPECT_EQ(Current(List("Station")), "Zone1");
  EXPECT_EQ(List("Room")->count(), 0);
  EXPECT_EQ(List("Device")->count(), 0);
  EXPECT_EQ(Port()->rowCount(), 0);
  EXPECT_EQ(List("Device_List")->count(), 0);
  EXPECT_EQ(Texts(List("Device_Type")),
            QStringList({"Relay", "Dimmer light", "Thermostat A", "Thermostat B", "Sonos", "Samsung", "Plain"}));
  EXPECT_EQ(Current(List("Device_Type")), "Relay");
  EXPECT_EQ(W<QLabel>(&M(), "LumoVer_4")->text(), "Lumo.KNX ver 2.33");
  EXPECT_FALSE(W<QLabel>(&M(), "LumoImg")->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_FALSE(M().windowIcon().isNull());
  EXPECT_EQ(M().focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(QDir(appData_.path() + "/LumoKNX").exists());
}

// The two lists that grow with the library and the project are laid out with one row height.
TEST_F(MainTest, LongListsHaveUniformRows) {
  Captured([&] { Make(); });
  EXPECT_TRUE(W<QListWidget>(&M(), "Device_Type")->uniformItemSizes());
  EXPECT_TRUE(W<QListWidget>(&M(), "Device_List")->uniformItemSizes());
}

TEST_F(MainTest, StoredControllerAddressComesBackUnchanged) {
  QDir().mkpath(appData_.path() + "/LumoKNX");
  QFile f(appData_.path() + "/LumoKNX/Controller_IP");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("192.168.1.50\n");
  f.close();
  Make();
  EXPECT_EQ(W<QLineEdit>(&M(), "CNTRL_IP")->text(), "192.168.1.50\n");
}

TEST_F(MainTest, WiringReachesTheHandlers) {
  Make();
  Sample();
  // A button: Del_Device deletes the current device.
  PROJECT.Station_Cur = "Zone1";
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "l1";
  M().Show();
  QTest::mouseClick(W<QPushButton>(&M(), "Del_Device"), Qt::LeftButton);
  EXPECT_EQ(Keys(Zone("Zone1")["A"]), QStringList({"r1"}));
  // Add_Room adds and opens the new name for editing.
  QTest::mouseClick(W<QPushButton>(&M(), "Add_Room"), Qt::LeftButton);
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B", "Комната 1"}));
  QWidget* editor = Editor(List("Room"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Escape);
  // The monitor's auto-scroll toggle.
  QTest::mouseClick(W<QPushButton>(&M(), "KNX_Scroll"), Qt::LeftButton);
  EXPECT_FALSE(M().KNX_IsScroll);
  QTest::mouseClick(W<QPushButton>(&M(), "Del_Room"), Qt::LeftButton);
  EXPECT_EQ(Keys(Zone("Zone1")), QStringList({"A", "B"}));
}

TEST_F(MainTest, RedrawKeepsOrRepairsTheSelection) {
  Make();
  Sample();
  struct Step {
    const char* why;
    QString zone;
    std::optional<QString> room, device;
    QString wantZone, wantRoom, wantDevice;  // "<none>" for an empty list
    std::optional<QString> storedRoom, storedDevice;
  };
  const std::vector<Step> steps = {
      {"existing names stay", "Zone1", QString("A"), QString("l1"), "Zone1", "A", "l1", QString("A"), QString("l1")},
      {"gone zone falls back to the first", "Gone", QString("A"), QString("r1"), "Zone1", "A", "r1", QString("A"),
       QString("r1")},
      {"room of another zone falls back", "Zone2", QString("A"), QString("r1"), "Zone2", "C", "p1", QString("C"),
       QString("p1")},
      {"case and blanks do not match", "Zone1", QString(" a"), QString("R1"), "Zone1", "A", "r1", QString("A"),
       QString("r1")},
      {"unset names take the first", "Zone1", std::nullopt, std::nullopt, "Zone1", "A", "r1", QString("A"),
       QString("r1")},
      {"room without devices keeps the device name", "Zone1", QString("B"), QString("zz"), "Zone1", "B", "<none>",
       QString("B"), QString("zz")},
      {"zone without rooms keeps both names", "Zone3", QString("A"), QString("r1"), "Zone3", "<none>", "<none>",
       QString("A"), QString("r1")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    PROJECT.Station_Cur = s.zone;
    PROJECT.Room_Cur = s.room;
    PROJECT.Device_Cur = s.device;
    M().Show();
    EXPECT_EQ(Current(List("Station")), s.wantZone);
    EXPECT_EQ(Current(List("Room")), s.wantRoom);
    EXPECT_EQ(Current(List("Device")), s.wantDevice);
    EXPECT_EQ(PROJECT.Station_Cur, s.wantZone);
    EXPECT_EQ(PROJECT.Room_Cur, s.storedRoom);
    EXPECT_EQ(PROJECT.Device_Cur, s.storedDevice);
    EXPECT_FALSE(M().Changing);
    if (s.wantDevice == "<none>") {
      EXPECT_EQ(Port()->rowCount(), 0);
    }
  }
  // Rooms and devices are editable, zones only selectable; device types keep the defaults.
  const auto editable = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  PROJECT.Station_Cur = "Zone1";
  PROJECT.Room_Cur = "A";
  M().Show();
  EXPECT_EQ(List("Station")->item(0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  EXPECT_EQ(List("Room")->item(0)->flags(), editable);
  EXPECT_EQ(List("Device")->item(0)->flags(), editable);
  EXPECT_FALSE(List("Device_Type")->item(0)->flags() & Qt::ItemIsEditable);
}

TEST_F(MainTest, RedrawEdges) {
  Make();
  // The device-type list, once filled, is left alone: its pick survives redraws.
  List("Device_Type")->setCurrentRow(3);
  M().Show();
  EXPECT_EQ(Current(List("Device_Type")), "Thermostat B");
  EXPECT_EQ(List("Device_Type")->count(), 7);

  // An empty tree: the lists stay empty, the names stay, the flag is clear.
  PROJECT.Devices = Ordered::object();
  PROJECT.Station_Cur = "Zone9";
  M().Changing = true;
  M().Show();
  EXPECT_EQ(List("Station")->count(), 0);
  EXPECT_EQ(PROJECT.Station_Cur, "Zone9");
  EXPECT_FALSE(M().Changing);

  // A device record without CODE: the devices before it stay, none current, a trace.
  PROJECT.Devices = Ordered::object();
  PROJECT.Devices["Z"]["R"]["good"] = Device("relay", {"on"});
  PROJECT.Devices["Z"]["R"]["bad"] = Ordered::object();
  PROJECT.Devices["Z"]["R"]["after"] = Device("relay", {"on"});
  PROJECT.Station_Cur = "Z";
  PROJECT.Room_Cur = "R";
  PROJECT.Device_Cur = "after";
  const std::string out = Captured([&] { M().Show(); });
  EXPECT_NE(out, "");
  EXPECT_EQ(Texts(List("Device")), QStringList({"good"}));
  EXPECT_EQ(List("Device")->currentItem(), nullptr);
  EXPECT_EQ(PROJECT.Device_Cur, QString("after"));
  EXPECT_EQ(Port()->rowCount(), 0);
  EXPECT_FALSE(M().Changing);

  // An empty library: the type list stays empty, and a later redraw fills it.
  PROJECT.Devices["Z"]["R"].erase("bad");
  Ordered library = DEVICES;
  DEVICES = Ordered::object();
  List("Device_Type")->clear();
  M().Show();
  EXPECT_EQ(List("Device_Type")->count(), 0);
  DEVICES = library;
  M().Show();
  EXPECT_EQ(List("Device_Type")->count(), 7);
}

TEST(TypeColour, TenOrderedTests) {
  InitColours();
  const std::vector<std::pair<const char*, std::optional<QColor>>> cases = {
      {"+sonos", MAGENTA},     {"+samsung_tv", MAGENTA}, {"+tms", MAGENTA},  {"_light", RED},
      {"cnd_", GREEN},         {"tms_ms", GREEN},        {"xhum", GREEN},    {"curtain", BLUE},
      {"light", BLUE},         {"button", RED},          {"macro", RED},     {"scene", RED},
      {"relay", std::nullopt}, {"Light", std::nullopt},  {"", std::nullopt}, {"tmsbutton", GREEN},
      {"lightbutton", BLUE},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeColour(c.first), c.second) << c.first;
}

TEST_F(MainTest, ItemsColouredByTypeCode) {
  Make();
  Zone("Zone1")["A"]["s"] = Device("+sonos", {"channel"});
  Zone("Zone1")["A"]["p"] = Device("plain", {"on"});
  Zone("Zone1")["A"]["t"] = Device("tms_m", {"temperature"});
  M().Show();
  M().Device_List_Fill();
  const QBrush none = QListWidgetItem().foreground();
  EXPECT_EQ(List("Device")->item(0)->foreground().color(), MAGENTA);
  EXPECT_EQ(List("Device")->item(1)->foreground(), none);
  EXPECT_EQ(List("Device")->item(2)->foreground().color(), GREEN);
  EXPECT_EQ(List("Device_List")->item(0)->foreground().color(), MAGENTA);
  EXPECT_EQ(List("Device_List")->item(1)->foreground(), none);
  EXPECT_EQ(List("Device_List")->item(2)->foreground().color(), GREEN);
  // Type list: "Dimmer light" blue, the thermostats green, the Sonos types magenta.
  EXPECT_EQ(List("Device_Type")->item(1)->foreground().color(), BLUE);
  EXPECT_EQ(List("Device_Type")->item(2)->foreground().color(), GREEN);
  EXPECT_EQ(List("Device_Type")->item(5)->foreground().color(), MAGENTA);
  EXPECT_EQ(List("Device_Type")->item(0)->foreground(), none);
}

TEST(BaseCode, Families) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"tms_", "tms_"},     {"tms_ms", "tms_"}, {"cnd_mfs", "cnd_"}, {"tms", "tms"},  {"+samsung_tv", "+samsung_tv"},
      {"+sonos", "+sonos"}, {"_x_y", "_x_y"},   {"relay", "relay"},  {"a_b_c", "a_"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseCode(c.first), c.second) << c.first;
}

// The port table of the current device: header, rows, greyed cells, widths.
TEST_F(MainTest, PortTableLayout) {
  Make();
  Ordered d = Device("relay", {"on", "level"});
  d["INST"]["level"]["STATE"] = "2/2/2";  // the template greys STATE: shown, locked
  d["INST"]["on"]["OPT"] = "ip|10.0.0.9";
  Zone("Zone1")["A"]["r"] = d;
  M().Show();
  QTableWidget* port = Port();
  ASSERT_EQ(port->rowCount(), 3);
  ASSERT_EQ(port->columnCount(), 7);
  const QStringList header = {"Relay", "c_SET", "c_STATE", "c_OPT", "c_MIN", "c_MAX", "c_STEP"};
  for (int c = 0; c < 7; ++c) {
    ASSERT_NE(port->item(0, c), nullptr);
    EXPECT_EQ(port->item(0, c)->text(), header[c]);
    EXPECT_EQ(port->item(0, c)->flags(), Qt::ItemFlags());
    EXPECT_EQ(port->item(0, c)->background().color(), MENU);
  }
  EXPECT_EQ(port->item(1, 0)->text(), "on");
  EXPECT_EQ(port->item(2, 0)->text(), "level");
  EXPECT_EQ(port->item(1, 0)->background().color(), MENU);
  EXPECT_EQ(port->item(1, 0)->flags(), Qt::ItemFlags());
  EXPECT_EQ(port->item(1, 3)->text(), "ip");  // the kind only
  EXPECT_EQ(port->item(1, 1)->text(), "1/1/2");
  const QColor grey(244, 244, 244);
  const Qt::ItemFlags fresh = QTableWidgetItem().flags();
  // "on": SET, STATE, OPT apply; MIN, MAX, STEP do not.
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(port->item(1, c)->flags(), fresh) << c;
  for (int c = 4; c <= 6; ++c) {
    EXPECT_EQ(port->item(1, c)->flags(), Qt::ItemFlags()) << c;
    EXPECT_EQ(port->item(1, c)->background().color(), grey) << c;
  }
  EXPECT_EQ(port->item(2, 2)->text(), "2/2/2");
  EXPECT_EQ(port->item(2, 2)->flags(), Qt::ItemFlags());
  EXPECT_EQ(port->item(2, 1)->flags(), fresh);
  EXPECT_EQ(port->item(2, 1)->background().style(), Qt::NoBrush);

  // Widths: six equal columns of w / 8.2, the name column takes the rest less 3.
  for (int width : {700, 820}) {
    port->setFixedWidth(width);
    M().Show();
    const int a = static_cast<int>(width / 8.2);
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(port->columnWidth(c), a);
    EXPECT_EQ(port->columnWidth(0), width - 6 * a - 3);
  }
  EXPECT_EQ(static_cast<int>(700 / 8.2), 85);
  EXPECT_EQ(static_cast<int>(820 / 8.2), 100);
}

TEST_F(MainTest, PortTableFamilies) {
  Make();
  // A thermostat with make-up letters: captions, header and MIX template by "tms_".
  Zone("Zone1")["A"]["t"] = Device("tms_ms", {"temperature"});
  // The Samsung code stays whole; no parameters: the header alone.
  Zone("Zone1")["A"]["tv"] = Device("+samsung_tv", {});
  PROJECT.Room_Cur = "A";
  PROJECT.Device_Cur = "t";
  M().Show();
  QTableWidget* port = Port();
  ASSERT_EQ(port->rowCount(), 2);
  EXPECT_EQ(port->item(0, 0)->text(), "Thermostat B");  // the family's last type names it
  EXPECT_EQ(port->item(0, 1)->text(), "c_SET");
  // MIX "tms_,temperature" greys SET (the PARA template would not) and opens STEP.
  EXPECT_EQ(port->item(1, 1)->flags(), Qt::ItemFlags());
  EXPECT_NE(port->item(1, 6)->flags(), Qt::ItemFlags());

  PROJECT.Device_Cur = "tv";
  M().Show();
  ASSERT_EQ(port->rowCount(), 1);
  EXPECT_EQ(port->item(0, 0)->text(), "Samsung");

  // A code no type carries: the drawing stops before the captions, with a trace.
  Zone("Zone1")["A"]["odd"] = Device("nothing", {"on"});
  PROJECT.Device_Cur = "odd";
  const std::string out = Captured([&] { M().Show(); });
  EXPECT_NE(out, "");
  EXPECT_EQ(port->rowCount(), 2);
  EXPECT_EQ(port->item(0, 0), nullptr);
  EXPECT_EQ(port->item(0, 1), nullptr);
  EXPECT_FALSE(M().Changing);
}

TEST_F(MainTest, FlatDeviceListInTreeOrder) {
  Make();
  EXPECT_EQ(M().Device_List_Fill(), QStringList());
  Zone("Zone2")["R"]["z"] = Device("relay", {"on"});
  Zone("Zone1")["B"]["lamp"] = Device("light", {"level"});
  Zone("Zone1")["A"]["lamp"] = Device("light", {"level"});
  Zone("Zone1")["A"]["a"] = Device("plain", {"on"});
  const QStringList want = {"Zone1.B.lamp", "Zone1.A.lamp", "Zone1.A.a", "Zone2.R.z"};
  EXPECT_EQ(M().Device_List_Fill(), want);
  EXPECT_EQ(Texts(List("Device_List")), want);
  EXPECT_EQ(List("Device_List")->currentItem(), nullptr);
  EXPECT_EQ(List("Device_List")->item(0)->flags(), QListWidgetItem().flags());
  EXPECT_FALSE(M().Changing);

  // A record without CODE in the middle: the list stops there, no paths, a trace.
  Zone("Zone1")["A"]["lamp"].erase("CODE");
  M().Changing = true;
  std::optional<QStringList> got;
  const std::string out = Captured([&] { got = M().Device_List_Fill(); });
  EXPECT_FALSE(got.has_value());
  EXPECT_NE(out, "");
  EXPECT_EQ(Texts(List("Device_List")), QStringList({"Zone1.B.lamp"}));
  EXPECT_FALSE(M().Changing);
}

TEST_F(MainTest, RefreshAfterDownload) {
  Make();
  // First zone only empty rooms, second none, third with devices.
  PROJECT.Devices = Ordered::object();
  PROJECT.Devices["Z1"]["empty"] = Ordered::object();
  PROJECT.Devices["Z2"] = Ordered::object();
  PROJECT.Devices["Z3"]["R1"] = Ordered::object();
  PROJECT.Devices["Z3"]["R2"]["first"] = Device("relay", {"on"});
  PROJECT.Devices["Z3"]["R2"]["second"] = Device("relay", {"on"});
  PROJECT.Station_Cur = "Z1";
  PROJECT.Room_Cur = "R2";
  PROJECT.Device_Cur = "second";  // still there, but not first
  M().Refresh();
  EXPECT_EQ(PROJECT.Station_Cur, "Z3");
  EXPECT_EQ(PROJECT.Room_Cur, QString("R2"));
  EXPECT_EQ(PROJECT.Device_Cur, QString("first"));
  EXPECT_EQ(Current(List("Device")), "first");
  EXPECT_EQ(Texts(List("Device_List")), QStringList({"Z3.R2.first", "Z3.R2.second"}));
  EXPECT_EQ(Port()->rowCount(), 2);

  // A download without devices: lists empty, Zone1 named, nothing redrawn.
  PROJECT.Devices = Ordered::object();
  PROJECT.Devices["A"]["r"] = Ordered::object();
  M().Refresh();
  EXPECT_EQ(PROJECT.Station_Cur, "Zone1");
  EXPECT_EQ(List("Room")->count(), 0);
  EXPECT_EQ(List("Device")->count(), 0);
  EXPECT_EQ(List("Device_List")->count(), 0);
  EXPECT_EQ(Texts(List("Station")), QStringList({"Z1", "Z2", "Z3"}));  // not redrawn
  EXPECT_EQ(PROJECT.Room_Cur, QString("R2"));
  // The next redraw falls back to the first zone.
  M().Show();
  EXPECT_EQ(PROJECT.Station_Cur, "A");

  // While Changing is set, nothing happens.
  PROJECT.Devices["A"]["r"]["d"] = Device("relay", {"on"});
  M().Device_List_Fill();
  M().Changing = true;
  M().Refresh();
  EXPECT_EQ(List("Device_List")->count(), 1);
  EXPECT_EQ(PROJECT.Station_Cur, "A");
  M().Changing = false;
}

}  // namespace
