// Device creation: naming, the device limit, the records built from the library, the
// thermostat make-up, and the type information text.

#include <QCloseEvent>
#include <QLabel>
#include <QTextEdit>
#include <QWindow>

#include "device_fixture.h"
#include "gui/kit/appearance.h"

using fixture::MainFixture;

namespace {

// Keys come out in the map's own order, so a comparison with a QStringList checks the order of the
// entries as well as their presence. The expected lists below follow insertion order, not the
// alphabet.
QStringList Keys(const Ordered& map) {
  QStringList keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys << Q(it.key());
  return keys;
}

// Accepts Dev_Info as a label or as a text editor and reads both as plain text, so the
// expectations compare against "\n" in either case. A widget of another kind yields an empty
// string.
QString DevInfoText(Main& m) {
  QWidget* w = W<QWidget>(&m, "Dev_Info");
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<QTextEdit*>(w)) return edit->toPlainText();
  return QString();
}

// Clicks a value cell of the make-up dialog's table.
void ClickTms(int row, int column) {
  auto* port = W<QTableWidget>(tms, "Port");
  // visualItemRect answers in viewport coordinates, and an item view takes its mouse events there,
  // so the click goes to the viewport and not to the table itself.
  QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, port->visualItemRect(port->item(row, column)).center());
}

}  // namespace

class DeviceAdd : public MainFixture {};

// The expected names show the rule: the text up to the first space, without a leading plus and
// without underscores, so "Relay_2 канала" becomes "Relay2", while the dot in "Dim.v2" stays. A
// taken name gets a space and a number starting at 1.
TEST_F(DeviceAdd, NamesFollowTheTypeAndTheFirstFreeNumber) {
  Rooms("Zone1", {"Kitchen", "Hall"});
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2");
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2 1");
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2 2");
  EXPECT_EQ(Add("+Player Sonos"), "Player");
  EXPECT_EQ(Add("Dim.v2 light"), "Dim.v2");
  EXPECT_EQ(Add("Thermo_long"), "Thermolong");
  EXPECT_EQ(Keys(Room("Zone1", "Kitchen")),
            QStringList({"Relay2", "Relay2 1", "Relay2 2", "Player", "Dim.v2", "Thermolong"}));

  // The first free number wins, not the one after the highest.
  PROJECT.Devices["Zone1"]["Kitchen"].erase("Relay2 1");
  // The erase above changes the project data directly, past the window, so the window is redrawn
  // before the next device is added.
  M().Show();
  // "Relay2" and "Relay2 2" are taken at this point, so the gap at 1 is filled rather than 3 being
  // used.
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2 1");
  PROJECT.Devices["Zone1"]["Kitchen"].erase("Relay2");
  M().Show();
  // The bare name counts as the first candidate: once it is free again it is preferred to any
  // number.
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2");

  // Names are unique within a room only.
  PROJECT.Room_Cur = QStringLiteral("Hall");
  M().Show();
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2");
  EXPECT_TRUE(Room("Zone1", "Hall").contains("Relay2"));
}

// The bare name and the numbers 1 to 999 make 1000 names. With all of them taken, adding must
// leave the room, the current device and the message boxes as they were.
TEST_F(DeviceAdd, ARoomWithEveryNumberTakenGetsNothing) {
  Rooms("Zone1", {"Full"});
  Ordered& room = PROJECT.Devices["Zone1"]["Full"];
  room["Relay2"] = Ordered{{"INST", Ordered::object()}, {"CODE", "relay"}};
  for (int n = 1; n <= 999; ++n) room[S(QStringLiteral("Relay2 %1").arg(n))] = room["Relay2"];
  PROJECT.Device_Cur = QStringLiteral("Relay2 5");
  M().Show();
  const size_t before = room.size();
  // Drops the boxes recorded so far, so that the check after Device_Add sees those of this attempt
  // alone.
  TakeBoxes();
  PickType("Relay_2 канала");
  M().Device_Add();
  EXPECT_EQ(PROJECT.Devices["Zone1"]["Full"].size(), before);
  EXPECT_EQ(PROJECT.Device_Cur.value_or(QString()), "Relay2 5");
  EXPECT_TRUE(TakeBoxes().empty());
  // 998 taken and one gap: the gap is used.
  PROJECT.Devices["Zone1"]["Full"].erase("Relay2 998");
  M().Show();
  EXPECT_EQ(Add("Relay_2 канала"), "Relay2 998");
}

// The limit is the number before the comma in OPTIONS, and it is compared with the devices of the
// whole project. Empty options mean no limit, whereas 0 refuses even the first device.
TEST_F(DeviceAdd, RefusalsShowTheirMessageBoxAndAddNothing) {
  struct Case {
    const char* options;
    int devices;  // spread over two zones and three rooms
    bool added;
  };
  // The rows around 150 fix the boundary: with 149 devices the 150th is still added, with 150 the
  // next is refused. "3" with two devices shows that the part after the comma may be absent.
  const Case cases[] = {
      {"", 200, true}, {"150,TP", 149, true}, {"150,TP", 150, false}, {"150,TP", 151, false},
      {"0", 0, false}, {"0,IP", 3, false},    {"3", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " with " + std::to_string(c.devices));
    PROJECT.Devices = Ordered::object();
    PROJECT.Devices["Zone1"]["A"] = Ordered::object();
    PROJECT.Devices["Zone1"]["B"] = Ordered::object();
    PROJECT.Devices["Zone2"]["C"] = Ordered::object();
    const char* rooms[3][2] = {{"Zone1", "A"}, {"Zone1", "B"}, {"Zone2", "C"}};
    // Device i goes to room i % 3, so 150 devices put only 50 into room B. The refusal there
    // proves that the count covers the other rooms and the other zone too.
    for (int i = 0; i < c.devices; ++i)
      PROJECT.Devices[rooms[i % 3][0]][rooms[i % 3][1]][S(QStringLiteral("d%1").arg(i))] =
          Ordered{{"INST", Ordered::object()}, {"CODE", "relay"}};
    // The tree was rebuilt for this round, so the zone and room are chosen again. B is neither the
    // first nor the last room filled.
    PROJECT.Station_Cur = QStringLiteral("Zone1");
    PROJECT.Room_Cur = QStringLiteral("B");
    M().Show();
    OPTIONS = QString::fromLatin1(c.options);
    TakeBoxes();
    PickType("Relay_2 канала");
    M().Device_Add();
    // A successful add leaves the new name open for editing; the editor is closed before the next
    // round replaces the tree under it.
    CloseEditors();
    // The filler devices are called d0, d1 and so on, so the bare name "Relay2" is free and its
    // presence tells whether this add succeeded.
    EXPECT_EQ(Room("Zone1", "B").contains("Relay2"), c.added);
    const auto boxes = TakeBoxes();
    if (c.added) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, "LumoController");
      EXPECT_EQ(boxes[0].text, "Ошибка");
      EXPECT_EQ(boxes[0].informative, "Превышено количество устройств");
      EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    }
  }
}

TEST_F(DeviceAdd, NoRoomIsRefusedBeforeTheLimit) {
  OPTIONS = QStringLiteral("0,TP");  // the limit would refuse as well
  TakeBoxes();
  PickType("Relay_2 канала");
  M().Device_Add();  // Zone1 holds no room: the room list is empty
  auto boxes = TakeBoxes();
  // Exactly one box: the missing room ends the attempt, and the limit of 0 does not add a second
  // message.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "LumoController");
  EXPECT_EQ(boxes[0].text, "Выберите помещение");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);

  Rooms("Zone1", {"Kitchen"});
  // Now a room exists but none is selected, which must be refused in the same way as an empty room
  // list.
  List("Room")->setCurrentItem(nullptr);
  M().Device_Add();
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Выберите помещение");
  EXPECT_TRUE(Room("Zone1", "Kitchen").empty());
}

// A limit that is not a number differs from an empty one: empty options allow the device, "many"
// stops it, and without the box that a reached limit shows.
TEST_F(DeviceAdd, AnUnreadableLimitAddsNothingAndShowsNoBox) {
  Rooms("Zone1", {"Kitchen"});
  OPTIONS = QStringLiteral("many,TP");
  TakeBoxes();
  PickType("Relay_2 канала");
  M().Device_Add();
  EXPECT_TRUE(Room("Zone1", "Kitchen").empty());
  EXPECT_TRUE(TakeBoxes().empty());
}

// Follows three types through record building: templates found by parameter name, templates found
// under the device's code, and a template with an empty option.
TEST_F(DeviceAdd, TheRecordIsBuiltFromTheTemplates) {
  Rooms("Zone1", {"Kitchen"});
  Add("Relay_2 канала");
  const Ordered& dev = Room("Zone1", "Kitchen").at("Relay2");
  EXPECT_EQ(Keys(dev), QStringList({"INST", "CODE"}));
  EXPECT_EQ(dev.at("CODE"), "relay");
  EXPECT_EQ(Keys(dev.at("INST")), QStringList({"on", "level"}));  // the empty name is skipped
  const Ordered& on = dev.at("INST").at("on");
  // OPT_TYPE stands between TYPE and OPT, and it exists only when the option names a kind; compare
  // the eight keys here with the seven of "optx" below.
  EXPECT_EQ(Keys(on), QStringList({"SET", "STATE", "MIN", "MAX", "STEP", "TYPE", "OPT_TYPE", "OPT"}));
  EXPECT_EQ(on.at("SET"), "");
  EXPECT_EQ(on.at("TYPE"), "switch");  // every lower-case x removed
  EXPECT_EQ(on.at("OPT_TYPE"), "ip");
  EXPECT_EQ(on.at("OPT"), "ip|");
  const Ordered& level = dev.at("INST").at("level");
  EXPECT_EQ(level.at("MIN"), "0");
  EXPECT_EQ(level.at("MAX"), "100");
  EXPECT_EQ(level.at("OPT_TYPE"), "ring3");
  EXPECT_EQ(level.at("OPT"), "first");

  // From MIX by the full code; an option that names no kind is kept with its x.
  Add("Dim.v2 light");
  const Ordered& light = Room("Zone1", "Kitchen").at("Dim.v2").at("INST");
  // The relay's "level" above runs from 0 to 100. The same parameter name gets 1 to 10 here, so
  // the limits depend on which table supplied the template.
  EXPECT_EQ(light.at("level").at("MIN"), "1");
  EXPECT_EQ(light.at("level").at("MAX"), "10");
  EXPECT_EQ(Keys(light.at("optx")), QStringList({"SET", "STATE", "MIN", "MAX", "STEP", "TYPE", "OPT"}));
  EXPECT_EQ(light.at("optx").at("OPT"), "fixed_x");
  EXPECT_EQ(light.at("optx").at("TYPE"), "");

  // An empty template option: empty OPT, no OPT_TYPE.
  Add("Thermo_long");
  const Ordered& temp = Room("Zone1", "Kitchen").at("Thermolong");
  EXPECT_EQ(temp.at("CODE"), "tms_x");  // longer than "tms_": no make-up
  EXPECT_FALSE(tms->isVisible());
}

TEST_F(DeviceAdd, TemperatureStartsAtFifteenToForty) {
  Rooms("Zone1", {"Kitchen"});
  // "temperature" from MIX (5..30) gets 15..40 once a later parameter comes from PARA.
  Add("Mixed");
  const Ordered& mixed = Room("Zone1", "Kitchen").at("Mixed").at("INST");
  EXPECT_EQ(Keys(mixed), QStringList({"temperature", "level"}));
  EXPECT_EQ(mixed.at("temperature").at("MIN"), "15");
  EXPECT_EQ(mixed.at("temperature").at("MAX"), "40");
  // The limits are overwritten in place: MIN and MAX keep their position among the keys and no
  // entry is added.
  EXPECT_EQ(Keys(mixed.at("temperature")), QStringList({"SET", "STATE", "MIN", "MAX", "STEP", "TYPE", "OPT"}));
}

TEST_F(DeviceAdd, AMissingTemplateLeavesNoHalfBuiltDevice) {
  Rooms("Zone1", {"Kitchen"});
  // A working device goes in first, so the test can tell that the failed add neither removes it
  // nor takes the selection away from it.
  Add("Relay_2 канала");
  TakeBoxes();
  PickType("Broken");
  M().Device_Add();
  EXPECT_EQ(Keys(Room("Zone1", "Kitchen")), QStringList({"Relay2"}));
  EXPECT_EQ(PROJECT.Device_Cur.value_or(QString()), "Relay2");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(DeviceAdd, TheNewDeviceIsCurrentAndItsNameOpenForEditing) {
  Rooms("Zone1", {"Kitchen"});
  PickType("Relay_2 канала");
  // A null QPoint makes QTest click the centre of the button. The real button is used here, so its
  // connection to the creation code is tested as well.
  QTest::mouseClick(W<QPushButton>(&M(), "Add_Device"), Qt::LeftButton, {}, QPoint());
  QListWidget* device = List("Device");
  ASSERT_NE(device->currentItem(), nullptr);
  EXPECT_EQ(device->currentItem()->text(), "Relay2");
  EXPECT_NE(fixture::OpenEditor(device), nullptr);
  // The typed name goes through the rename handler.
  QWidget* editor = fixture::OpenEditor(device);
  ASSERT_NE(editor, nullptr);
  // Selects the whole proposed name, so the typed text replaces "Relay2" instead of being inserted
  // into it.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, QStringLiteral("Lamp"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits queued
  EXPECT_TRUE(Room("Zone1", "Kitchen").contains("Lamp"));
}

TEST_F(DeviceAdd, ADoubleClickOnATypeAddsIt) {
  Rooms("Zone1", {"Kitchen"});
  QListWidget* types = List("Device_Type");
  QListWidgetItem* item = types->findItems(QStringLiteral("+Player Sonos"), Qt::MatchExactly).first();
  const QPoint at = types->visualItemRect(item).center();
  // A single click comes before the double click, as it does with a real mouse, so the entry can
  // become current first.
  QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(types->viewport(), Qt::LeftButton, {}, at);
  CloseEditors();
  EXPECT_TRUE(Room("Zone1", "Kitchen").contains("Player"));
}

// The make-up dialog: creation waits on it, processing events, until it is closed.
class MakeUp : public MainFixture {
 protected:
  // Adds a thermostat type while `steps` run on the open dialog (each after the previous).
  QString AddWith(const QString& type, std::vector<std::function<void()>> steps) {
    int seenOpen = 0;
    bool treeHeldIt = false;
    // Needs a current room, because Room_Cur is dereferenced. The size is taken before creation
    // starts and serves as the reference for the check in the first step.
    const size_t before = Room(PROJECT.Station_Cur, *PROJECT.Room_Cur).size();
    // This probe runs ahead of the caller's steps, while the dialog is still untouched and the
    // current room is still the one measured above. It only records what it sees; the expectations
    // come after Device_Add returns.
    steps.insert(steps.begin(), [&] {
      seenOpen = tms->isVisible() && tms->Active;
      treeHeldIt = Room(PROJECT.Station_Cur, *PROJECT.Room_Cur).size() != before;
    });
    // One step per tick, while creation waits inside Device_Add.
    size_t next = 0;
    // Device_Add does not return until the dialog has ended, so the steps cannot simply follow the
    // call. The timer fires from the event processing inside that wait and runs them there.
    QTimer ticks;
    ticks.setInterval(30);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      // The index moves on before the step's body runs, so a tick that arrives while a step is
      // processing events takes the next step and does not repeat this one.
      if (next < steps.size()) steps[next++]();
      if (next >= steps.size()) ticks.stop();
    });
    ticks.start();
    PickType(type);
    // Blocks until the dialog is closed or hidden, so the last step passed in has to do one of the
    // two.
    M().Device_Add();
    CloseEditors();
    EXPECT_TRUE(seenOpen) << "the dialog was not open while creation waited";
    EXPECT_FALSE(treeHeldIt) << "a half-built record stood in the tree";
    EXPECT_FALSE(tms->Active);
    EXPECT_FALSE(tms->isVisible());
    // The new device is current after creation, so this is its name, with any number it received.
    // The result is empty if there is no current device.
    return PROJECT.Device_Cur.value_or(QString());
  }
  // Static, so that it can be listed as a step by its name, without a lambda or a captured
  // fixture.
  static void CloseButton() { QTest::mouseClick(W<QPushButton>(tms, "Close"), Qt::LeftButton, {}, QPoint()); }
};

TEST_F(MakeUp, EveryPartChosenAppendsLettersAndParameters) {
  Rooms("Zone1", {"Kitchen"});
  const QString name = AddWith("Thermostat room", {[] {
                                                     auto* port = W<QTableWidget>(tms, "Port");
                                                     EXPECT_EQ(port->item(0, 0)->text(), "режим");
                                                     EXPECT_EQ(port->item(1, 0)->text(), "вентилятор");
                                                     EXPECT_EQ(port->item(2, 0)->text(), "датчик");
                                                     for (int r = 0; r < 3; ++r)
                                                       EXPECT_EQ(port->item(r, 1)->text(), "yes");
                                                     // No flags at all: the label cell can be neither
                                                     // selected nor edited, and it is not enabled.
                                                     EXPECT_EQ(port->item(0, 0)->flags(), Qt::ItemFlags());
                                                     EXPECT_EQ(port->item(0, 0)->background().color(), MENU);
                                                   },
                                                   CloseButton});
  EXPECT_EQ(name, "Thermostat");
  const Ordered& dev = Room("Zone1", "Kitchen").at("Thermostat");
  // Each part left at "yes" adds one letter to the library's "tms_": m for the mode, f for the
  // fan, s for the sensor. Each also appends its parameter: "thermostat", "fan_speed" and
  // "_temperature".
  EXPECT_EQ(dev.at("CODE"), "tms_mfs");
  EXPECT_EQ(Keys(dev.at("INST")), QStringList({"temperature", "on", "thermostat", "fan_speed", "_temperature"}));
  EXPECT_EQ(dev.at("INST").at("thermostat").at("OPT"), "mode|auto=1");
  EXPECT_EQ(dev.at("INST").at("temperature").at("MIN"), "15");
  // The library's list is untouched.
  EXPECT_EQ(DEVICES.at("Thermostat room").at("INST").size(), 2u);
}

TEST_F(MakeUp, ChoicesToggleAndComposeInAFixedOrder) {
  struct Case {
    const char* type;
    std::vector<int> clicks;  // rows clicked in column 1
    const char* code;
    QStringList params;
  };
  // With all three rows switched off, no letter follows and the underscore goes too: "tms_"
  // becomes "tms". In the second row, 2 and 0 are switched off and 1 is switched off and on again,
  // which leaves "cnd_f".
  const Case cases[] = {
      {"Thermostat room", {0, 1, 2}, "tms", {"temperature", "on"}},
      {"Conditioner", {2, 0, 1, 1}, "cnd_f", {"on", "fan_speed"}},
      {"Thermostat room", {0}, "tms_fs", {"temperature", "on", "fan_speed", "_temperature"}},
      {"Thermostat room", {1, 1}, "tms_mfs", {"temperature", "on", "thermostat", "fan_speed", "_temperature"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QString room = QStringLiteral("R%1").arg(n++);
    Rooms("Zone1", {room});
    std::vector<std::function<void()>> steps;
    // The row is captured by value because the step runs later, inside AddWith, when this loop has
    // long finished.
    for (int row : c.clicks) steps.push_back([row] { ClickTms(row, 1); });
    steps.push_back([] { ClickTms(0, 0); });  // a label click changes nothing
    steps.push_back(CloseButton);
    const QString name = AddWith(c.type, steps);
    const Ordered& dev = Room("Zone1", room).at(S(name));
    EXPECT_EQ(Q(dev.at("CODE").get<std::string>()), QString::fromLatin1(c.code));
    EXPECT_EQ(Keys(dev.at("INST")), c.params);
  }
}

TEST_F(MakeUp, EachUseStartsAgainWithEveryPartChosen) {
  Rooms("Zone1", {"Kitchen"});
  // Switching off rows 0 and 2 leaves the fan alone, hence "tms_f". The second use must not
  // inherit those two choices.
  AddWith("Thermostat room", {[] { ClickTms(0, 1); }, [] { ClickTms(2, 1); }, CloseButton});
  EXPECT_EQ(Room("Zone1", "Kitchen").at("Thermostat").at("CODE"), "tms_f");
  const QString second = AddWith("Thermostat room", {[] {
                                                       auto* port = W<QTableWidget>(tms, "Port");
                                                       for (int r = 0; r < 3; ++r)
                                                         EXPECT_EQ(port->item(r, 1)->text(), "yes");
                                                     },
                                                     CloseButton});
  EXPECT_EQ(second, "Thermostat 1");
  const Ordered& dev = Room("Zone1", "Kitchen").at("Thermostat 1");
  EXPECT_EQ(dev.at("CODE"), "tms_mfs");
  // Two parameters from the library and three from the dialog. A larger number would mean that the
  // first use had added its parameters to the library's own list.
  EXPECT_EQ(dev.at("INST").size(), 5u);
}

TEST_F(MakeUp, TypedTextTurnsIntoYesOnAClick) {
  Rooms("Zone1", {"Kitchen"});
  // The first click takes row 0 away from "yes", and the text is then replaced by "maybe". The
  // next click sets "yes", because a value other than "yes" turns into it; the code therefore ends
  // with all three letters.
  AddWith("Thermostat room",
          {[] { ClickTms(0, 1); }, [] { W<QTableWidget>(tms, "Port")->item(0, 1)->setText("maybe"); },
           [] { ClickTms(0, 1); }, [] { EXPECT_EQ(tms->mode, "yes"); }, CloseButton});
  EXPECT_EQ(Room("Zone1", "Kitchen").at("Thermostat").at("CODE"), "tms_mfs");
}

// Closing by the window system (the title bar, Alt+F4) ends the make-up as Close does.
TEST_F(MakeUp, AWindowSystemCloseEndsItLikeTheCloseButton) {
  Rooms("Zone1", {"Kitchen"});
  AddWith("Conditioner", {[] { ClickTms(1, 1); },
                          [] {
                            // The event is sent to the dialog's QWindow, where a close from the
                            // platform arrives, and not to the widget through close().
                            QCloseEvent close;
                            QApplication::sendEvent(tms->windowHandle(), &close);
                          }});
  const Ordered& dev = Room("Zone1", "Kitchen").at("Conditioner");
  // The choices made before the close still count: the fan in row 1 was switched off, so f is
  // missing and m and s remain.
  EXPECT_EQ(dev.at("CODE"), "cnd_ms");
  EXPECT_EQ(Keys(dev.at("INST")), QStringList({"on", "thermostat", "_temperature"}));
}

// A dialog hidden without its close (nothing left to click) does not trap creation.
TEST_F(MakeUp, AHiddenDialogEndsTheWait) {
  Rooms("Zone1", {"Kitchen"});
  // hide() delivers no close event, so the wait has to end on the dialog's visibility as well. No
  // cell was clicked, so the device gets all three parts.
  AddWith("Conditioner", {[] { tms->hide(); }});
  EXPECT_EQ(Room("Zone1", "Kitchen").at("Conditioner").at("CODE"), "cnd_mfs");
}

// Something that redraws another room while the dialog is open (the controller's data
// arriving) does not send the new device elsewhere or open another device's name.
TEST_F(MakeUp, TheNewDeviceIsCurrentInItsRoomAfterTheWait) {
  Rooms("Zone1", {"Kitchen", "Hall"});
  // Gives the other room a device of its own, which would be the one selected or opened for
  // renaming if creation followed the changed room.
  PROJECT.Devices["Zone1"]["Hall"]["Lamp"] = Ordered{{"INST", Ordered::object()}, {"CODE", "relay"}};
  AddWith("Conditioner", {[this] {
                            // Runs while Device_Add is waiting, so the current room differs from
                            // the one in which creation began. The record must still go to
                            // Kitchen, and the selection must return there.
                            PROJECT.Room_Cur = QStringLiteral("Hall");
                            M().Show();
                          },
                          CloseButton});
  EXPECT_TRUE(Room("Zone1", "Kitchen").contains("Conditioner"));
  EXPECT_EQ(Room("Zone1", "Hall").size(), 1u);
  EXPECT_EQ(PROJECT.Room_Cur.value_or(QString()), "Kitchen");
  EXPECT_EQ(PROJECT.Device_Cur.value_or(QString()), "Conditioner");
  ASSERT_NE(List("Device")->currentItem(), nullptr);
  EXPECT_EQ(List("Device")->currentItem()->text(), "Conditioner");
}

TEST_F(MakeUp, AFreshDialogShowsYesAndHasNoTitleButtons) {
  // A separate instance, independent of the shared dialog that the other tests have already
  // clicked in.
  Tms fresh;
  auto* port = W<QTableWidget>(&fresh, "Port");
  for (int r = 0; r < 3; ++r) EXPECT_EQ(port->item(r, 1)->text(), "yes");
  EXPECT_FALSE(fresh.Active);
  const Qt::WindowFlags flags = fresh.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(port->columnWidth(0), 100);
  // A close while no device waits composes nothing.
  fresh.code = QStringLiteral("tms_");
  // All three cells show "yes", so composing would have turned the code into "tms_mfs". It stays
  // as set because Active is false.
  fresh.close();
  EXPECT_EQ(fresh.code, "tms_");
}

TEST_F(DeviceAdd, TypeInformationShowsLineBreaks) {
  // Another type is picked first, so that picking the relay is a real change of the current entry
  // and the text has to be replaced.
  PickType("Thermostat room");
  PickType("Relay_2 канала");
  EXPECT_EQ(DevInfoText(M()), "Реле\nдва канала\nKNX");
  const QString before = DevInfoText(M());
  PickType("Broken");  // its code has no entry in CODE: the text stays
  EXPECT_EQ(DevInfoText(M()), before);
  PickType("Thermostat room");
  EXPECT_EQ(DevInfoText(M()), "Термостат");
  // A click on the entry shows it as well.
  QListWidget* types = List("Device_Type");
  QListWidgetItem* relay = types->findItems(QStringLiteral("Relay_2 канала"), Qt::MatchExactly).first();
  // The thermostat is current here, so the relay's text can only come from this click.
  QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(relay).center());
  EXPECT_EQ(DevInfoText(M()), "Реле\nдва канала\nKNX");
}

// The sample library beside the program: every type can be added and drawn.
class SampleLibrary : public MakeUp {
 protected:
  // Replaces the fixture's small tables with the loaded library. Deriving from MakeUp makes
  // AddWith available for the types that open the dialog.
  void FillTables() override { LoadLibrary(); }
};

TEST_F(SampleLibrary, EveryTypeCanBeAddedAndDrawn) {
  // With an empty library the loop below would run no round and the test would pass without
  // checking a single type.
  ASSERT_GT(DEVICES.size(), 0u);
  Rooms("Zone1", {"All"});
  for (auto type = DEVICES.begin(); type != DEVICES.end(); ++type) {
    const QString name = Q(type.key());
    SCOPED_TRACE(name.toStdString());
    const QString code = Q(type->at("CODE").get<std::string>());
    QStringList expected;
    for (const auto& p : type->at("INST"))
      if (!p.get<std::string>().empty()) expected << Q(p.get<std::string>());
    QString added;
    QString expectedCode = code;
    // Only these two exact codes open the dialog. Plain Add would leave creation waiting with
    // nobody to close it, so these types go through AddWith.
    if (code == "tms_" || code == "cnd_") {
      added = AddWith(name, {CloseButton});
      // The dialog is closed untouched, so all three parts are chosen and their parameters follow
      // the library's own in this fixed order.
      expected << "thermostat"
               << "fan_speed"
               << "_temperature";
      expectedCode += "mfs";
    } else {
      added = Add(name);
    }
    // The returned name is used for the lookup because all types share one room, and a type whose
    // short name is already taken receives a number.
    ASSERT_TRUE(Room("Zone1", "All").contains(S(added)));
    const Ordered& dev = Room("Zone1", "All").at(S(added));
    EXPECT_EQ(Q(dev.at("CODE").get<std::string>()), expectedCode);
    EXPECT_EQ(Keys(dev.at("INST")), expected);
    for (auto p = dev.at("INST").begin(); p != dev.at("INST").end(); ++p) {
      QStringList keys = Keys(*p);
      // OPT_TYPE depends on the option's text, so it is removed before the comparison; the other
      // seven keys must be there in this order.
      keys.removeAll("OPT_TYPE");
      EXPECT_EQ(keys, QStringList({"SET", "STATE", "MIN", "MAX", "STEP", "TYPE", "OPT"})) << p.key();
    }
    // The port table shows the new device: the header and one row per parameter.
    ASSERT_EQ(Port()->rowCount(), expected.size() + 1);
    ASSERT_NE(Port()->item(0, 0), nullptr);
    for (int r = 0; r < expected.size(); ++r) {
      // Column 6 is the last of the table's seven, so an item there shows that the row was filled
      // up to its end.
      ASSERT_NE(Port()->item(r + 1, 6), nullptr);
      EXPECT_EQ(Port()->item(r + 1, 0)->text(), expected[r]);
    }
  }
  // A second one of each gets the number 1.
  EXPECT_EQ(Add("Relay Реле"), "Relay 1");
}
