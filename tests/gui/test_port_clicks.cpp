// Clicks on the port table: option dialogs, option and step rings, the cell editor.

#include "device_fixture.h"
#include "gui/dialogs/macro.h"
#include "gui/dialogs/tts.h"

class PortClicks : public fixture::PortFixture {
 protected:
  void Click(int row, int column) {
    QTableWidgetItem* cell = Port()->item(row, column);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(Port()->viewport(), Qt::LeftButton, {}, Port()->visualItemRect(cell).center());
  }
  QString Field(const QString& param, const char* key) { return Q(Param(param)[key].get<std::string>()); }
};

TEST_F(PortClicks, OptionsStepThroughTheirRing) {
  Add("Relay_2 канала");  // level: option ring first, second, third
  const int row = RowOf("level");
  const char* expected[] = {"second", "third", "first", "second"};
  for (const char* value : expected) {
    Click(row, 3);
    EXPECT_EQ(Field("level", "OPT"), value);
    EXPECT_EQ(Port()->item(row, 3)->text(), value);
    EXPECT_TRUE(Port()->selectedItems().isEmpty());  // redrawn
  }
  EXPECT_EQ(Field("level", "OPT_TYPE"), "ring3");

  // A ring of a single value keeps it and still redraws.
  Add("Dim.v2 light");  // level from MIX: ring "solo"
  const int solo = RowOf("level");
  QTableWidgetItem* before = Port()->item(solo, 3);
  Click(solo, 3);
  EXPECT_EQ(Field("level", "OPT"), "solo");
  EXPECT_NE(Port()->item(solo, 3), before);
}

TEST_F(PortClicks, AValueOutsideTheRingChangesNothing) {
  Add("Relay_2 канала");
  Given("level", {{"OPT", "fourth"}});
  testing::internal::CaptureStdout();
  Click(RowOf("level"), 3);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Traceback"), std::string::npos);
  EXPECT_EQ(Field("level", "OPT"), "fourth");
}

TEST_F(PortClicks, EachOptionKindOpensItsDialog) {
  Add("Kinds");
  struct Case {
    const char* param;
    QMainWindow* dialog;
  };
  const Case cases[] = {{"k_mode", mode},   {"k_speed", speed}, {"k_rgb", rgb}, {"k_son", son},
                        {"k_kelvin", kelv}, {"k_ip", ipm},      {"k_ipm", ipm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    fixture::HideDialogs();
    const int row = RowOf(c.param);
    QTableWidgetItem* before = Port()->item(row, 3);
    Click(row, 3);
    EXPECT_TRUE(c.dialog->isVisible());
    EXPECT_EQ(Port()->item(row, 3), before);  // no redraw
    EXPECT_EQ(Field(c.param, "OPT").section('|', 0, 0), QString::fromLatin1(c.param).mid(2));
  }
  fixture::HideDialogs();
  Click(RowOf("k_ip"), 3);
  EXPECT_EQ(ipm->typ, "ip");
  fixture::HideDialogs();
  Click(RowOf("k_ipm"), 3);
  EXPECT_EQ(ipm->typ, "ipm");
  fixture::HideDialogs();

  // "som" opens nothing, cycles nothing, redraws nothing.
  const int som = RowOf("k_som");
  QTableWidgetItem* before = Port()->item(som, 3);
  Click(som, 3);
  EXPECT_EQ(Port()->item(som, 3), before);
  EXPECT_EQ(Field("k_som", "OPT"), "som|data");
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != &M()) {
      EXPECT_FALSE(w->isVisible() && w->isModal()) << w->objectName().toStdString();
    }
  }

  // The macro editor and the speech dialog.
  if (!macro) macro = new Macro;
  if (!tts) tts = new Tts;
  for (QMainWindow* w : std::initializer_list<QMainWindow*>{macro, tts}) w->setWindowModality(Qt::ApplicationModal);
  Click(RowOf("k_macro"), 3);
  EXPECT_TRUE(macro->isVisible());
  macro->hide();
  Click(RowOf("k_tts"), 3);
  EXPECT_TRUE(tts->isVisible());
  tts->hide();
}

TEST_F(PortClicks, AKindWordInAnyRowOpensThatDialog) {
  Add("Relay_2 канала");
  Given("level", {{"OPT", "ip|1.2.3.4"}});
  Click(RowOf("level"), 3);
  EXPECT_TRUE(ipm->isVisible());
  EXPECT_EQ(ipm->typ, "ip");
  EXPECT_EQ(Field("level", "OPT"), "ip|1.2.3.4");
}

TEST_F(PortClicks, AOneBitButtonIsForcedToOneAndZero) {
  struct Case {
    const char* type;
    const char* min;
    const char* max;
    const char* opt;     // before the click (ring short, bit, long)
    const char* newMin;  // after
    const char* newMax;
  };
  const Case cases[] = {
      {"Button", "5", "255", "short", "1", "0"}, {"Button", "0", "1", "short", "0", "1"},
      {"Button", "1", "1", "short", "1", "1"},   {"Button", "", "7", "short", "1", "0"},
      {"Button", "5", "255", "bit", "5", "255"},  // bit -> long keeps them
      {"Pult", "5", "255", "short", "5", "255"},  // only the exact code "button"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.min + ".." + c.max + " " + c.opt);
    Add(c.type);
    Given("press", {{"MIN", c.min}, {"MAX", c.max}, {"OPT", c.opt}});
    Click(RowOf("press"), 3);
    EXPECT_EQ(Field("press", "MIN"), c.newMin);
    EXPECT_EQ(Field("press", "MAX"), c.newMax);
  }
}

TEST_F(PortClicks, StepsStepThroughTheRingOfTheTemplateKey) {
  Add("Relay_2 канала");  // ring "level": 1, 5, 10
  Given("level", {{"STEP", "1"}});
  const int row = RowOf("level");
  for (const char* value : {"5", "10", "1"}) {
    Click(row, 6);
    EXPECT_EQ(Field("level", "STEP"), value);
  }
  EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);

  // Under MIX ("light,level") no ring exists: nothing happens and no editor opens.
  Add("Dim.v2 light");
  Given("level", {{"STEP", "1"}});
  QTableWidgetItem* before = Port()->item(RowOf("level"), 6);
  Click(RowOf("level"), 6);
  EXPECT_EQ(Field("level", "STEP"), "1");
  EXPECT_EQ(Port()->item(RowOf("level"), 6), before);
  EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);

  // A button's STEP has no ring either.
  Add("Button");
  Click(RowOf("press"), 6);
  EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);
}

TEST_F(PortClicks, AddressAndLimitCellsOpenTheEditor) {
  Add("Relay_2 канала");
  for (int column : {1, 2, 4, 5}) {
    SCOPED_TRACE(column);
    Click(RowOf("level"), column);
    EXPECT_NE(fixture::OpenEditor(Port()), nullptr);
    QTest::keyClick(fixture::OpenEditor(Port()), Qt::Key_Escape);
    EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);
  }
  // A click on a cell without flags leaves the old selection, which is acted on again.
  Click(RowOf("level"), 1);
  QTest::keyClick(fixture::OpenEditor(Port()), Qt::Key_Escape);
  Click(RowOf("level"), 0);
  EXPECT_NE(fixture::OpenEditor(Port()), nullptr);
  QTest::keyClick(fixture::OpenEditor(Port()), Qt::Key_Escape);
  // With nothing selected such a click does nothing.
  Port()->clearSelection();
  Click(RowOf("level"), 0);
  EXPECT_EQ(fixture::OpenEditor(Port()), nullptr);
  Click(0, 3);  // a caption
  EXPECT_EQ(Field("level", "OPT"), "first");
}
