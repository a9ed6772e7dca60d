// The project model on its own: tree operations, device creation and the port-cell rules,
// on the sample device library, without a window.

#include <gtest/gtest.h>

#include "core/base/trace.h"
#include "core/formats/xlsx.h"
#include "core/model/library.h"
#include "core/model/project.h"
#include "test_support.h"

namespace {

using testing_support::SourcePath;

Ordered J(const char* text) { return Ordered::parse(text); }

// Each test gets a fresh Project from SetUp, while the device library is filled once and shared by
// the whole suite, so a test must not change the library.
class ProjectModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FillLibrary(Xlsx(SourcePath("data/LumoKNX.xdev"), QStringLiteral("DEVICES"))); }

  // Tests also call this by hand to start over between cases. It resets only the tree and the
  // three current names; whatever else a test changes in the project stays changed.
  void SetUp() override {
    p.Devices = J(R"({"Zone1": {"Kitchen": {"Relay": {"CODE": "light", "INST": {}}}, "Hall": {}},
                      "Zone2": {"Hall": {"Lamp": {"CODE": "light", "INST": {}}}, "Bath": {}}})");
    p.Station_Cur = "Zone1";
    p.Room_Cur = QStringLiteral("Kitchen");
    p.Device_Cur = QStringLiteral("Relay");
  }

  // Lists the keys in member order, so comparing the result checks the place of an entry as well
  // as its presence.
  std::vector<std::string> Keys(const Ordered& map) const {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
  }

  Project p;
};

TEST_F(ProjectModel, RoomsAreAddedWithTheFirstFreeNumberUpTo999) {
  p.Devices["Zone1"]["Комната 1"] = Ordered::object();
  ASSERT_TRUE(p.AddRoom());
  EXPECT_EQ(p.Room_Cur, QStringLiteral("Комната 2"));
  EXPECT_EQ(Keys(p.Devices["Zone1"]).back(), "Комната 2");

  // Takes every number from 1 to 999. Rooms 1 and 2 are already there and are merely overwritten.
  // With no number left, AddRoom reports false and must leave the tree as it was.
  for (int n = 1; n <= 999; ++n) p.Devices["Zone1"][S(QStringLiteral("Комната %1").arg(n))] = Ordered::object();
  const Ordered before = p.Devices;
  EXPECT_FALSE(p.AddRoom());
  EXPECT_EQ(p.Devices, before);

  // A current zone that is not in the tree is an error, unlike a full zone, which only gives
  // false.
  p.Station_Cur = "Gone";
  EXPECT_ANY_THROW(p.AddRoom());
}

TEST_F(ProjectModel, RenamesCleanTheNameRefuseTakenNamesAndMoveTheEntryLast) {
  struct Case {
    const char* text;
    bool renamed;
    const char* room;
  };
  for (const Case& c : std::vector<Case>{
           {"Hall", false, "Kitchen"},     // taken
           {"Kitchen", false, "Kitchen"},  // unchanged
           {"  Big.kitchen!  ", true, "Big kitchen"},
       }) {
    // A successful rename changes both the tree and the current room, so every case starts from
    // the original two rooms.
    SetUp();
    EXPECT_EQ(p.RenameRoom(c.text), c.renamed) << c.text;
    EXPECT_EQ(p.Room_Cur, QString::fromUtf8(c.room)) << c.text;
    if (c.renamed) {
      // Kitchen stood before Hall; the renamed entry is put in anew at the end, which gives Hall,
      // then "Big kitchen".
      EXPECT_EQ(Keys(p.Devices["Zone1"]), (std::vector<std::string>{"Hall", c.room}));
    }
  }

  SetUp();
  EXPECT_TRUE(p.RenameDevice("Relay [1]"));
  EXPECT_EQ(p.Device_Cur, QStringLiteral("Relay 1"));
  EXPECT_TRUE(p.Devices["Zone1"]["Kitchen"].contains("Relay 1"));
  // With no room selected the rename is refused by its result, not by an exception.
  p.Room_Cur.reset();
  EXPECT_FALSE(p.RenameDevice("Other"));
}

TEST_F(ProjectModel, ZoneClearAndCopyOfAllRooms) {
  p.Devices["Zone3"] = J(R"({"Hall": {"Fan": {"CODE": "light", "INST": {}}}})");
  p.CopyAllRoomsIntoZone();
  // "Hall" keeps its first place (from Zone2) and takes the last zone's rooms (Zone3).
  EXPECT_EQ(Keys(p.Devices["Zone1"]), (std::vector<std::string>{"Hall", "Bath"}));
  // The later Hall replaces the earlier one whole instead of merging with it: Fan from Zone3 is
  // there and Lamp from Zone2 is not.
  EXPECT_TRUE(p.Devices["Zone1"]["Hall"].contains("Fan"));
  EXPECT_FALSE(p.Devices["Zone1"]["Hall"].contains("Lamp"));
  // Copies: the other zones stay as they were.
  p.Devices["Zone1"]["Hall"].erase("Fan");
  EXPECT_TRUE(p.Devices["Zone3"]["Hall"].contains("Fan"));

  p.ClearZone();
  EXPECT_TRUE(p.Devices["Zone1"].empty());
  // The cleared zone stays in the tree as an empty map, so there are still three zones.
  EXPECT_EQ(p.Devices.size(), 3u);
}

TEST_F(ProjectModel, PathsSelectionAndLookupsCreateNothing) {
  EXPECT_EQ(p.DevicePaths(), (QStringList{"Zone1.Kitchen.Relay", "Zone2.Hall.Lamp"}));
  EXPECT_FALSE(p.SelectPath("Zone2.Hall"));
  EXPECT_EQ(p.Device_Cur, QStringLiteral("Relay"));
  EXPECT_TRUE(p.SelectPath("Zone2.Hall.Lamp"));
  // Comparing addresses proves that CurrentDevice gives the record inside the tree and not a copy,
  // so edits through it reach the project.
  EXPECT_EQ(&p.CurrentDevice(), &p.Devices["Zone2"]["Hall"]["Lamp"]);

  // Indexing a map with a missing key would add that key, so the tree is compared with this copy
  // after all the failing lookups.
  const Ordered before = p.Devices;
  EXPECT_EQ(p.FindDevice("Zone9", "Hall", "Lamp"), nullptr);
  EXPECT_EQ(p.FindDevice("Zone2", "Hall", "Nothing"), nullptr);
  // A path of three parts is accepted without checking that the device exists; the error comes
  // only when the current device or parameter is asked for.
  EXPECT_TRUE(p.SelectPath("Zone9.Hall.Lamp"));
  EXPECT_THROW(p.CurrentDevice(), Error);
  EXPECT_THROW(p.CurrentParameter("on"), Error);
  EXPECT_EQ(p.Devices, before);

  // Zone1 has a room but no device, so the search passes over it and stops at the first device of
  // Zone2.
  p.Devices = J(R"({"Zone1": {"Empty": {}}, "Zone2": {"Hall": {"Lamp": {}, "Fan": {}}}})");
  EXPECT_TRUE(p.SelectFirstDevice());
  EXPECT_EQ(p.Station_Cur, "Zone2");
  EXPECT_EQ(p.Device_Cur, QStringLiteral("Lamp"));
  p.Devices = J(R"({"Zone4": {"Empty": {}}})");
  EXPECT_FALSE(p.SelectFirstDevice());
  // When no device is found the current zone goes from Zone2 to "Zone1", even though this tree
  // holds only Zone4.
  EXPECT_EQ(p.Station_Cur, "Zone1");
}

TEST_F(ProjectModel, DeviceNamesAndTheControllersLimit) {
  struct Name {
    const char* type;
    const char* base;
  };
  // The base name is the first word after any leading spaces, without its underscores and plus
  // sign; the words after it are dropped.
  for (const Name& c : std::vector<Name>{{"Relay Реле", "Relay"},
                                         {"_Relay_raw Реле служебное", "Relayraw"},
                                         {"+Sonos Плеер", "Sonos"},
                                         {"  Tunable_white Светильник", "Tunablewhite"}})
    EXPECT_EQ(device_creation::BaseName(c.type), c.base) << c.type;

  Ordered room = J(R"({"Relay": {}, "Relay 1": {}})");
  EXPECT_EQ(device_creation::UniqueName(room, "Relay"), "Relay 2");
  EXPECT_EQ(device_creation::UniqueName(room, "Lamp"), "Lamp");
  // Once all 999 numbers are taken UniqueName throws, where AddRoom would return false.
  for (int n = 1; n <= 999; ++n) room[S(QStringLiteral("Relay %1").arg(n))] = Ordered::object();
  EXPECT_THROW(device_creation::UniqueName(room, "Relay"), Error);

  struct Limit {
    const char* options;
    bool below;
  };
  // The number before the comma is the limit, and the tree from SetUp holds two devices: 2 is
  // below 3 but not below 2. Empty options set no limit, while "0" leaves no place at all.
  for (const Limit& c : std::vector<Limit>{{"", true}, {"3,TP", true}, {"2,TP", false}, {"150,TP", true}, {"0", false}})
    EXPECT_EQ(device_creation::BelowLimit(p, c.options), c.below) << c.options;
  EXPECT_THROW(device_creation::BelowLimit(p, "many,TP"), Error);
}

TEST_F(ProjectModel, DevicesAreBuiltFromTheLibraryAndInsertedWhereTheyBelong) {
  auto [code, list] = device_creation::TypeCodeAndParameters("Conditioner Кондиционер");
  EXPECT_EQ(code, "cnd_");
  EXPECT_TRUE(device_creation::NeedsMakeUp(code));
  EXPECT_FALSE(device_creation::NeedsMakeUp("cnd"));
  const Ordered record = device_creation::BuildDevice(code, list);
  // Comparing the dumped text also fixes the member order: INST before CODE, and the parameters
  // and their fields in the order shown.
  EXPECT_EQ(
      record.dump(),
      R"({"INST":{"on":{"SET":"","STATE":"","MIN":"","MAX":"","STEP":"","TYPE":"1","OPT":""},)"
      R"("temperature":{"SET":"","STATE":"","MIN":"16","MAX":"30","STEP":"","TYPE":"9","OPT":""}},"CODE":"cnd_"})");
  // A parameter from PARA sets the temperature limits of the record built so far.
  const Ordered made = device_creation::BuildDevice("cndmf", {"temperature", "thermostat"});
  EXPECT_EQ(made["INST"]["temperature"]["MIN"], "15");
  EXPECT_EQ(made["INST"]["thermostat"]["OPT_TYPE"], "mode");
  EXPECT_THROW(device_creation::BuildDevice("light", {"on", "nothing"}), Error);

  // Zone2's Hall already holds a Lamp, so the wanted name becomes "Lamp 1", and the selection
  // moves to the new device.
  const QString name = device_creation::Insert(p, "Zone2", "Hall", "Lamp", "Lamp", record);
  EXPECT_EQ(name, "Lamp 1");  // taken meanwhile
  EXPECT_EQ(p.Station_Cur, "Zone2");
  EXPECT_EQ(p.Room_Cur, QStringLiteral("Hall"));
  EXPECT_EQ(p.Device_Cur, QStringLiteral("Lamp 1"));
  const Ordered before = p.Devices;
  EXPECT_THROW(device_creation::Insert(p, "Zone2", "Gone", "Lamp", "Lamp", record), Error);
  EXPECT_EQ(p.Devices, before);
}

TEST_F(ProjectModel, PortCellRules) {
  using port_cells::Row;
  struct Case {
    int column;
    const char* text;
    Row row;
    bool button;
    const char* key;  // nullptr: refused
    const char* stored;
  };
  const Row brightness{"brightness", "", "0", "100"};
  // The last two fields are the row's MIN and MAX, here 1 and 0. MIN "0" is still accepted below,
  // so a button's MIN need not be under its MAX; its type sets the range instead, 0 to 1 for bit
  // and 0 to 255 for short.
  const Row btn{"btn1", "bit", "1", "0"};
  const Row btnByte{"btn1", "short", "1", "0"};
  // The column picks the key: 1 SET, 2 STATE, 4 MIN, 5 MAX, 6 STEP. Addresses are stored as typed,
  // inner spaces included, while numbers are rewritten plainly: "+050" becomes "50" and "07"
  // becomes "7".
  for (const Case& c : std::vector<Case>{
           {1, "31/7/255", brightness, false, "SET", "31/7/255"},
           {2, "", brightness, false, "STATE", ""},
           {1, "32/0/0", brightness, false, nullptr, nullptr},
           {1, "1/ 2 /3", brightness, false, "SET", "1/ 2 /3"},
           {4, "10", brightness, false, "MIN", "10"},
           {4, "-1", brightness, false, nullptr, nullptr},   // below the template
           {4, "100", brightness, false, nullptr, nullptr},  // not below the row's MAX
           {5, "+050", brightness, false, "MAX", "50"},
           {5, "101", brightness, false, nullptr, nullptr},
           {6, "3", brightness, false, nullptr, nullptr},
           {4, "0", btn, true, "MIN", "0"},
           {4, "2", btn, true, nullptr, nullptr},
           {5, "255", btnByte, true, "MAX", "255"},
           {5, "256", btnByte, true, nullptr, nullptr},
           {6, "07", btnByte, true, "STEP", "7"},
           {0, "x", brightness, false, nullptr, nullptr},
       }) {
    const auto got = port_cells::Rule(c.column, c.text, c.row, c.button);
    SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
    // Refused cases carry null for the stored text too, so they must leave the loop before the
    // comparisons below.
    if (!c.key) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_STREQ(got->first, c.key);
    EXPECT_EQ(got->second, c.stored);
  }
  // A number out of range gives an empty result, but text that is no number, or a parameter name
  // that is not known, throws.
  EXPECT_THROW(port_cells::Rule(4, "ten", brightness, false), Error);
  EXPECT_THROW(port_cells::Rule(4, "1", Row{"nothing", "", "0", "9"}, false), Error);
}

TEST_F(ProjectModel, ReplaceAllTakesTreePagesAndPicturesTogether) {
  p.ReplaceAll(J(R"({"Z": {}})"), J(R"({"Камеры": {}})"), "pics");
  EXPECT_EQ(p.Devices, J(R"({"Z": {}})"));
  EXPECT_EQ(p.Ts, J(R"({"Камеры": {}})"));
  EXPECT_EQ(p.Pics, "pics");
  // The new tree has a zone without rooms, so no devices are counted.
  EXPECT_EQ(p.DeviceCount(), 0);
}

}  // namespace
