// The climate-mode and fan-speed dialogs opened from the port table on a conditioner of the
// sample library: their tables, edits, the check at closing and the stored option strings.

#include "gui/kit/appearance.h"
#include "option_dialog_fixture.h"

namespace {

QStringList Empty6() { return {"", "", "", "", "", ""}; }

// One of the twin dialogs, for the cases that hold for both.
struct Twin {
  const char* param;
  QMainWindow* dialog;
  QStringList names;
  std::function<QStringList()> values;  // the six fields in row order
  std::function<void()> init;
};

Twin ModeTwin() {
  return {"thermostat",
          mode,
          {"auto", "cool", "heat", "dry", "eco", "fan_only"},
          [] { return QStringList{mode->auto_, mode->cool, mode->heat, mode->dry, mode->eco, mode->fan}; },
          [] { mode->Init(); }};
}
Twin SpeedTwin() {
  return {"fan_speed",
          speed,
          {"auto", "low", "medium", "high", "quiet", "turbo"},
          [] { return QStringList{speed->auto_, speed->low, speed->medium, speed->high, speed->quiet, speed->turbo}; },
          [] { speed->Init(); }};
}

class ModeSpeed : public option_fixture::SampleDevices {
 protected:
  // Types into the value cell of a row (1 to 6).
  void TypeRow(const Twin& t, int row, const QString& text) { Type(t.dialog, row, 1, text, true); }
};

}  // namespace

TEST_F(ModeSpeed, OpenShowsTheStoredValuesAndClosingKeepsTheLibraryStrings) {
  AddConditioner();
  struct Case {
    Twin twin;
    QStringList shown;
    const char* stored;
  };
  const Case cases[] = {
      {ModeTwin(), {"0", "3", "1", "14", "2", "9"}, "mode|auto=0,cool=3,fan_only=9,heat=1,eco=2,dry=14"},
      {SpeedTwin(), {"0", "1", "2", "3", "", ""}, "speed|auto=0,low=1,medium=2,high=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twin.param);
    ASSERT_EQ(Opt(c.twin.param), c.stored);
    OpenFromPort(c.twin.param);
    ASSERT_TRUE(c.twin.dialog->isVisible());
    QTableWidget* port = Table(c.twin.dialog);
    EXPECT_EQ(Text(c.twin.dialog, 0, 0), "режим");
    EXPECT_EQ(Text(c.twin.dialog, 0, 1), "значение");
    EXPECT_EQ(Column(c.twin.dialog, 0, 1, 6), c.twin.names);
    EXPECT_EQ(Column(c.twin.dialog, 1, 1, 6), c.shown);
    EXPECT_EQ(c.twin.values(), c.shown);
    for (int r = 0; r <= 6; ++r) {
      EXPECT_EQ(port->item(r, 0)->flags(), Qt::ItemFlags());
      EXPECT_EQ(port->item(r, 0)->background().color(), MENU);
    }
    EXPECT_EQ(port->item(0, 1)->flags(), Qt::ItemFlags());
    EXPECT_TRUE(port->item(3, 1)->flags() & Qt::ItemIsEditable);
    PressClose(c.twin.dialog);
    EXPECT_FALSE(c.twin.dialog->isVisible());
    EXPECT_EQ(Opt(c.twin.param), c.stored);
  }
  // Column widths from the table width: halves less a pixel, and halves that fill it.
  const int w = Table(mode)->width();
  EXPECT_EQ(Table(mode)->columnWidth(0), static_cast<int>(w / 2.0 - 1));
  EXPECT_EQ(Table(mode)->columnWidth(1), static_cast<int>(w / 2.0 - 1));
  EXPECT_EQ(Table(speed)->columnWidth(0) + Table(speed)->columnWidth(1), Table(speed)->width());
}

// Stored strings in, the string a Close without edits stores out (empty: nothing stored,
// the dialog stays open).
TEST_F(ModeSpeed, StoredStringsInStringsOut) {
  AddConditioner();
  struct Case {
    bool isMode;
    const char* in;
    const char* out;
    bool traced;
  };
  const Case cases[] = {
      {true, "mode|dry=1,auto=2", "mode|auto=2,dry=1", false},
      {true, "mode|auto=5,other=3,cool=7", "mode|auto=5,cool=7", false},
      {true, "mode|auto=1=9", "mode|auto=1", false},
      {true, "mode|auto=1|cool=2", "mode|auto=1", false},
      {true, "mode|auto= 7,cool=+8", "mode|auto= 7,cool=+8", false},
      {true, "mode|cool=3,auto,heat=4", "mode|cool=3,heat=4", true},  // the bad item alone is dropped
      {true, "mode|", "", false},
      {true, "mode", "", true},  // no "|"
      {false, "speed", "", true},
      {false, "speed|turbo=2,auto=1", "speed|auto=1,turbo=2", false},
      {false, "speed|low=1,low", "speed|low=1", true},
      {false, "speed|", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Twin t = c.isMode ? ModeTwin() : SpeedTwin();
    Given(t.param, {{"OPT", c.in}});
    const std::string out = Traced([&] { OpenFromPort(t.param); });
    EXPECT_EQ(HasTrace(out), c.traced) << out;
    ASSERT_TRUE(t.dialog->isVisible());
    PressClose(t.dialog);
    if (*c.out) {
      EXPECT_FALSE(t.dialog->isVisible());
      EXPECT_EQ(Opt(t.param), c.out);
    } else {
      EXPECT_TRUE(t.dialog->isVisible());
      EXPECT_EQ(Opt(t.param), c.in);
      EXPECT_EQ(Column(t.dialog, 1, 1, 6), Empty6());
      t.dialog->hide();
    }
  }
}

// Typed values and what Close makes of them: the stored string, or the first bad row marked.
TEST_F(ModeSpeed, TheCloseCheckStoresOrMarksTheFirstBadRow) {
  AddConditioner();
  struct Case {
    bool isMode;
    std::vector<std::pair<int, const char*>> typed;  // row, text; other rows empty
    const char* stored;                              // or empty when a row is marked
    int marked;
  };
  const Case cases[] = {
      {true, {{1, "0"}, {3, "1"}, {6, "3"}}, "mode|auto=0,fan_only=3,heat=1", 0},
      {true, {{1, "0"}, {2, "255"}}, "mode|auto=0,cool=255", 0},
      {true, {{2, " 7"}}, "mode|cool= 7", 0},
      {true, {{1, "+7"}}, "mode|auto=+7", 0},
      {false, {{1, "1"}, {6, "2"}}, "speed|auto=1,turbo=2", 0},
      {false, {{1, "0"}, {3, "2"}, {6, "5"}}, "speed|auto=0,medium=2,turbo=5", 0},
      {true, {{1, "256"}}, "", 1},
      {true, {{2, "-1"}}, "", 2},
      {false, {{2, "1.5"}}, "", 2},
      {false, {{3, "12a"}}, "", 3},
      {true, {{4, "abc"}}, "", 4},
      {true, {{5, " "}}, "", 5},
      {true, {{1, "7"}, {4, "7"}}, "", 4},
      {false, {{1, "7"}, {4, "07"}}, "", 4},  // one code, however written
      {true, {{2, "x"}, {5, "y"}}, "", 2},
  };
  for (const Case& c : cases) {
    const Twin t = c.isMode ? ModeTwin() : SpeedTwin();
    SCOPED_TRACE(testing::Message() << t.param << " case " << (&c - cases));
    Given(t.param, {{"OPT", c.isMode ? "mode|" : "speed|"}});
    OpenFromPort(t.param);
    QStringList expected = Empty6();
    for (const auto& [row, text] : c.typed) {
      TypeRow(t, row, QString::fromUtf8(text));
      expected[row - 1] = QString::fromUtf8(text);
    }
    EXPECT_EQ(t.values(), expected);
    EXPECT_EQ(Column(t.dialog, 1, 1, 6), expected);
    const std::string out = Traced([&] { PressClose(t.dialog); });
    EXPECT_FALSE(HasTrace(out));
    if (*c.stored) {
      EXPECT_FALSE(t.dialog->isVisible());
      EXPECT_EQ(Opt(t.param), c.stored);
      continue;
    }
    EXPECT_TRUE(t.dialog->isVisible());
    EXPECT_EQ(Opt(t.param), c.isMode ? "mode|" : "speed|");
    expected[c.marked - 1] = QStringLiteral("ошибка");
    EXPECT_EQ(Column(t.dialog, 1, 1, 6), expected);
    EXPECT_EQ(t.values(), expected);
    t.dialog->hide();
  }
}

TEST_F(ModeSpeed, TheErrorMarkStaysUntilTheRowIsRetyped) {
  AddConditioner();
  const Twin t = ModeTwin();
  Given(t.param, {{"OPT", "mode|"}});
  OpenFromPort(t.param);
  TypeRow(t, 2, "300");
  PressClose(mode);
  ASSERT_EQ(Text(mode, 2, 1), "ошибка");
  TypeRow(t, 1, "4");  // another row: the mark stays through the redraw
  EXPECT_EQ(Text(mode, 2, 1), "ошибка");
  PressClose(mode);
  EXPECT_TRUE(mode->isVisible());
  EXPECT_EQ(Opt(t.param), "mode|");
  TypeRow(t, 2, "5");
  PressClose(mode);
  EXPECT_FALSE(mode->isVisible());
  EXPECT_EQ(Opt(t.param), "mode|auto=4,cool=5");
}

TEST_F(ModeSpeed, SixEmptiedValuesBringTheStoredOnesBack) {
  AddConditioner();
  const Twin t = SpeedTwin();
  OpenFromPort(t.param);
  for (int row = 1; row <= 4; ++row) TypeRow(t, row, QString());
  EXPECT_EQ(t.values(), Empty6());
  PressClose(speed);
  EXPECT_TRUE(speed->isVisible());
  EXPECT_EQ(Column(speed, 1, 1, 6), QStringList({"0", "1", "2", "3", "", ""}));
  EXPECT_EQ(Opt(t.param), "speed|auto=0,low=1,medium=2,high=3");
  speed->hide();
}

TEST_F(ModeSpeed, EditsOfOtherCellsChangeNothing) {
  AddConditioner();
  OpenFromPort("thermostat");
  QTableWidget* port = Table(mode);
  QTableWidgetItem* value = port->item(1, 1);
  // A change signal from a label cell neither stores nor redraws.
  mode->Port_Changed(port->item(2, 0));
  EXPECT_EQ(port->item(1, 1), value);
  EXPECT_EQ(mode->cool, "3");
  // Label cells take no selection and no editor.
  EXPECT_EQ(OpenEditor(mode, 2, 0, true), nullptr);
  EXPECT_TRUE(port->selectedItems().isEmpty() || port->selectedItems().first()->column() == 1);
  mode->hide();
}

// Each opening shows only the opened device's values; a failed read shows and keeps none.
TEST_F(ModeSpeed, OpeningAnotherDeviceNeverShowsTheFormerValues) {
  const QString a = AddConditioner();
  const QString b = AddConditioner();
  ASSERT_NE(a, b);
  Given("thermostat", {{"OPT", "mode|heat=4"}});
  OpenFromPort("thermostat");
  EXPECT_EQ(Column(mode, 1, 1, 6), QStringList({"", "", "4", "", "", ""}));
  mode->hide();
  Given("thermostat", {{"OPT", "mode"}});  // no "|"
  const std::string out = Traced([&] { OpenFromPort("thermostat"); });
  EXPECT_TRUE(HasTrace(out));
  EXPECT_EQ(Column(mode, 1, 1, 6), Empty6());
  EXPECT_EQ(ModeTwin().values(), Empty6());
  mode->hide();
}

// Close stores into the device the dialog was opened for, and never keeps the installer in
// the dialog when there is nothing left to store into.
TEST_F(ModeSpeed, CloseStoresIntoTheOpenedDeviceOrLetsGo) {
  for (const Twin& t : {ModeTwin(), SpeedTwin()}) {
    SCOPED_TRACE(t.param);
    const QString a = AddConditioner();
    const QString b = AddConditioner();
    const QString bBefore = Opt(t.param);
    PROJECT.Device_Cur = a;
    M().Show();
    OpenFromPort(t.param);
    TypeRow(t, 6, "77");
    PROJECT.Device_Cur = b;  // as a controller message may make another device current
    PressClose(t.dialog);
    EXPECT_FALSE(t.dialog->isVisible());
    EXPECT_EQ(Opt(t.param), bBefore);
    PROJECT.Device_Cur = a;
    EXPECT_TRUE(Opt(t.param).contains("=77")) << Opt(t.param).toStdString();

    // The opened device removed meanwhile: a trace, nothing stored, the dialog hides.
    M().Show();
    OpenFromPort(t.param);
    TypeRow(t, 6, "abc");
    PROJECT.Devices[S(PROJECT.Station_Cur)][S(*PROJECT.Room_Cur)].erase(S(a));
    PROJECT.Device_Cur = b;
    const std::string out = Traced([&] { PressClose(t.dialog); });
    EXPECT_TRUE(HasTrace(out));
    EXPECT_FALSE(t.dialog->isVisible());
    EXPECT_EQ(Opt(t.param), bBefore);
    M().Show();
  }
  // A device without the parameter: opening traces and shows six empty values; Close
  // traces and hides.
  Add("Relay Реле");
  for (const Twin& t : {ModeTwin(), SpeedTwin()}) {
    SCOPED_TRACE(t.param);
    EXPECT_TRUE(HasTrace(Traced(t.init)));
    EXPECT_TRUE(t.dialog->isVisible());
    EXPECT_EQ(Column(t.dialog, 1, 1, 6), Empty6());
    TypeRow(t, 1, "1");
    EXPECT_TRUE(HasTrace(Traced([&] { PressClose(t.dialog); })));
    EXPECT_FALSE(t.dialog->isVisible());
  }
}
