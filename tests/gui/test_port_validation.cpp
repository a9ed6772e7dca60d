// Typed cells of the port table: the rule of each column, what is stored, what is refused.

#include "device_fixture.h"

namespace {

struct Case {
  const char* typed;
  const char* stored;  // the field afterwards
  bool trace;          // an error trace was written
};

}  // namespace

class PortValidation : public fixture::PortFixture {
 protected:
  QString CellText(const QString& param, int column) {
    QTableWidgetItem* cell = Port()->item(RowOf(param), column);
    return cell ? cell->text() : QStringLiteral("<no cell>");
  }
  // A user edit arriving at a selected cell; returns whether a trace was written.
  bool Type(const QString& param, int column, const QString& text) {
    const int row = RowOf(param);
    QTableWidgetItem* cell = Port()->item(row, column);
    if (!cell) {
      ADD_FAILURE() << "no cell for " << param.toStdString();
      return false;
    }
    Port()->setCurrentCell(row, column);
    testing::internal::CaptureStdout();
    cell->setText(text);
    return testing::internal::GetCapturedStdout().find("Traceback") != std::string::npos;
  }
  void RunCases(const QString& param, int column, const char* field, const std::vector<Case>& cases,
                std::initializer_list<std::pair<const char*, const char*>> start) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(field) + " typed '" + c.typed + "'");
      Given(param, start);
      const bool traced = Type(param, column, QString::fromUtf8(c.typed));
      EXPECT_EQ(Q(Param(param)[field].get<std::string>()), QString::fromUtf8(c.stored));
      EXPECT_EQ(traced, c.trace);
      // Every outcome ends in a redraw that shows the stored value.
      EXPECT_EQ(CellText(param, column), QString::fromUtf8(c.stored));
    }
  }
};

TEST_F(PortValidation, GroupAddressesInSetAndState) {
  Add("Relay_2 канала");
  const std::vector<Case> cases = {
      {"31/7/255", "31/7/255", false},
      {"0/0/0", "0/0/0", false},
      {"32/0/0", "1/1/1", false},
      {"0/8/0", "1/1/1", false},
      {"0/0/256", "1/1/1", false},
      {"-1/0/0", "1/1/1", false},
      {"1/-1/0", "1/1/1", false},
      {"1/2", "1/1/1", false},
      {"1/2/3/4", "1/1/1", false},
      {"a/1/1", "1/1/1", false},
      {"1//1", "1/1/1", false},
      {"1/2/", "1/1/1", false},
      {" 1/2/3", " 1/2/3", false},
      {"1/2/3 ", "1/2/3 ", false},
      {"+1/2/3", "+1/2/3", false},
      {" ", "1/1/1", false},
      {"", "", false},
      {"1.5/2/3", "1/1/1", false},
      // Each part is a whole number, which may carry blanks around it: stored as typed.
      {"1/ 2 /3", "1/ 2 /3", false},
      {" 31 / 7 / 255 ", " 31 / 7 / 255 ", false},
      {"1/- 2/3", "1/1/1", false},
      {"1/2 2/3", "1/1/1", false},
  };
  RunCases("on", 1, "SET", cases, {{"SET", "1/1/1"}});
  RunCases("on", 2, "STATE", cases, {{"STATE", "1/1/1"}});
}

TEST_F(PortValidation, MinimumAgainstTemplateAndRowMaximum) {
  Add("Relay_2 канала");  // level: template MIN 0, MAX 100
  RunCases("level", 4, "MIN",
           {{"5", "5", false},
            {"07", "7", false},
            {"+3", "3", false},
            {" 4 ", "4", false},
            {"0", "0", false},
            {"9", "9", false},
            {"10", "2", false},  // equal to the row's MAX
            {"11", "2", false},
            {"-1", "2", false},  // below the template
            {"2.5", "2", true},
            {"abc", "2", true},
            {"", "2", true},
            {"99999999999999999999", "2", true}},
           {{"MIN", "2"}, {"MAX", "10"}});
  // An unreadable row MAX refuses with a trace; a value below the template refuses without.
  RunCases("level", 4, "MIN", {{"5", "2", true}, {"-1", "2", false}}, {{"MIN", "2"}, {"MAX", ""}});
}

TEST_F(PortValidation, MaximumAgainstTemplateAndRowMinimum) {
  Add("Relay_2 канала");
  RunCases("level", 5, "MAX",
           {{"5", "5", false},  // equal to the row's MIN is fine
            {"100", "100", false},
            {"0100", "100", false},
            {"101", "50", false},
            {"4", "50", false},
            {"x", "50", true},
            {"", "50", true}},
           {{"MIN", "5"}, {"MAX", "50"}});
  // An empty MIN counts as 1.
  RunCases("level", 5, "MAX", {{"0", "50", false}, {"1", "1", false}, {"100", "100", false}},
           {{"MIN", ""}, {"MAX", "50"}});
}

// The limits are checked against the template under the parameter name alone, also for a
// parameter that creation built from a type's own template (here 5..30 against 0..50).
TEST_F(PortValidation, LimitsAreCheckedAgainstTheTemplateByName) {
  Add("Mixed");
  RunCases("temperature", 4, "MIN", {{"2", "2", false}, {"-1", "15", false}}, {{"MIN", "15"}, {"MAX", "40"}});
  RunCases("temperature", 5, "MAX", {{"45", "45", false}, {"51", "40", false}}, {{"MIN", "15"}, {"MAX", "40"}});
}

TEST_F(PortValidation, APlaceholderTemplateLimitRefusesEveryValue) {
  Add("Sensor");  // _temperature: template MIN and MAX are "x"
  RunCases("_temperature", 4, "MIN", {{"5", "", true}}, {{"MAX", "10"}});
  RunCases("_temperature", 5, "MAX", {{"5", "10", true}}, {{"MIN", "1"}, {"MAX", "10"}});
}

TEST_F(PortValidation, ButtonLimitsFollowTheOptionKind) {
  Add("Button");  // press: option "short"
  const std::vector<Case> other = {{"255", "255", false}, {"0", "0", false},  {"256", "7", false}, {"-1", "7", false},
                                   {"007", "7", false},   {"abc", "7", true}, {" 12", "12", false}};
  RunCases("press", 4, "MIN", other, {{"MIN", "7"}, {"MAX", "7"}, {"OPT", "short"}});
  RunCases("press", 5, "MAX", other, {{"MIN", "7"}, {"MAX", "7"}, {"OPT", "short"}});
  // Neither compared with each other nor with the template.
  RunCases("press", 4, "MIN", {{"200", "200", false}}, {{"MIN", "7"}, {"MAX", "10"}, {"OPT", "short"}});

  const std::vector<Case> bit = {{"1", "1", false},  {"0", "0", false},  {"2", "9", false},
                                 {" 1", "9", false}, {"01", "9", false}, {"abc", "9", false}};
  RunCases("press", 4, "MIN", bit, {{"MIN", "9"}, {"MAX", "9"}, {"OPT", "bit"}});
  RunCases("press", 5, "MAX", bit, {{"MIN", "9"}, {"MAX", "9"}, {"OPT", "bit"}});
}

TEST_F(PortValidation, StepOnlyForButtons) {
  Add("Button");
  RunCases("press", 6, "STEP",
           {{"-7", "-7", false}, {"+08", "8", false}, {"1000000", "1000000", false}, {"x", "3", true}, {"", "3", true}},
           {{"STEP", "3"}});
  Add("Relay_2 канала");
  RunCases("level", 6, "STEP", {{"5", "3", false}}, {{"STEP", "3"}});
  // A device whose code merely contains "button" follows the ordinary rules.
  Add("Pult");
  RunCases("press", 6, "STEP", {{"5", "3", false}}, {{"STEP", "3"}});
  RunCases("press", 4, "MIN", {{"200", "1", false}}, {{"MIN", "1"}, {"MAX", "100"}, {"OPT", "bit"}});
}

TEST_F(PortValidation, OptionCellsStoreNothing) {
  Add("Relay_2 канала");
  RunCases("level", 3, "OPT", {{"third", "first", false}, {"", "first", false}}, {{"OPT", "first"}});
}

TEST_F(PortValidation, TypingIntoTheRealEditor) {
  Add("Relay_2 канала");
  Given("level", {{"MIN", "2"}, {"MAX", "10"}});
  const int row = RowOf("level");
  QTableWidgetItem* cell = Port()->item(row, 4);
  ASSERT_NE(cell, nullptr);
  QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(cell).center());
  ASSERT_NE(fixture::OpenEditor(Port()), nullptr);
  QWidget* editor = fixture::OpenEditor(Port());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, QStringLiteral("08"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits queued
  EXPECT_EQ(Param("level")["MIN"], "8");
  EXPECT_EQ(Port()->item(row, 4)->text(), "8");

  // The STEP cell of a button opens its editor on typing.
  Add("Button");
  const int press = RowOf("press");
  ASSERT_NE(Port()->item(press, 6), nullptr);
  QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(Port()->item(press, 6)).center());
  EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);
  QTest::keyClick(Port(), '-');
  ASSERT_NE(fixture::OpenEditor(Port()), nullptr);
  QTest::keyClicks(fixture::OpenEditor(Port()), QStringLiteral("4"));
  QTest::keyClick(fixture::OpenEditor(Port()), Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits queued
  EXPECT_EQ(Param("press")["STEP"], "-4");
}

TEST_F(PortValidation, GuardAndMissingSelection) {
  Add("Relay_2 канала");
  Given("on", {{"SET", "1/1/1"}});
  const int row = RowOf("on");
  ASSERT_NE(Port()->item(row, 1), nullptr);
  // While the window redraws, a change does nothing at all.
  Port()->setCurrentCell(row, 1);
  M().Changing = true;
  testing::internal::CaptureStdout();
  Port()->item(row, 1)->setText(QStringLiteral("2/2/2"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  M().Changing = false;
  EXPECT_EQ(Param("on")["SET"], "1/1/1");
  EXPECT_EQ(Port()->item(row, 1)->text(), "2/2/2");

  // No selected cell: a trace and no redraw, the typed text stays on screen.
  M().Show();
  Port()->clearSelection();
  testing::internal::CaptureStdout();
  Port()->item(row, 1)->setText(QStringLiteral("3/3/3"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(Param("on")["SET"], "1/1/1");
  EXPECT_EQ(Port()->item(row, 1)->text(), "3/3/3");
}

TEST_F(PortValidation, TheSelectedCellIsTheOneTested) {
  Add("Relay_2 канала");
  Given("on", {{"SET", "1/1/1"}, {"STATE", "1/1/2"}});
  const int row = RowOf("on");
  ASSERT_NE(Port()->item(row, 2), nullptr);
  Port()->setCurrentCell(row, 2);
  // The change lands in SET, but the selected STATE cell is read and written.
  Port()->item(row, 2)->setText(QStringLiteral("4/4/4"));
  EXPECT_EQ(Param("on")["STATE"], "4/4/4");
  Port()->setCurrentCell(row, 2);
  Port()->item(row, 1)->setText(QStringLiteral("5/5/5"));
  EXPECT_EQ(Param("on")["SET"], "1/1/1");
  EXPECT_EQ(Param("on")["STATE"], "4/4/4");
  // Key order of the record stays.
  QStringList keys;
  for (auto it = Param("on").begin(); it != Param("on").end(); ++it) keys << Q(it.key());
  EXPECT_EQ(keys, QStringList({"SET", "STATE", "MIN", "MAX", "STEP", "TYPE", "OPT_TYPE", "OPT"}));
}
