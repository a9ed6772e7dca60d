/*
 * Pins the start values of the shared globals and the shape of the style sheet, so that a change
 * to either has to be made here as well.
 */
#include <gtest/gtest.h>

#include "shell/state.h"

TEST(SharedState, ColoursAndInitialValues) {
  EXPECT_EQ(VER, QStringLiteral("2.33"));
  EXPECT_EQ(MENU, QColor(240, 246, 255));
  EXPECT_EQ(BLUE, QColor(0, 80, 160));
  EXPECT_EQ(RED, QColor(176, 0, 0));
  EXPECT_EQ(GREEN, QColor(0, 112, 0));
  EXPECT_EQ(MAGENTA, QColor(158, 10, 132));
  // Holds only while no earlier test in the same process has filled these globals.
  EXPECT_TRUE(OPTIONS.isEmpty());
  EXPECT_FALSE(SEL_FIRST.has_value());
  EXPECT_EQ(SCAN.load(), 0);
}

TEST(SharedState, StyleSheetHoldsTwentyRulesInOrder) {
  const QString css = StyleSheet();
  // Each rule opens one brace, so counting braces counts rules.
  EXPECT_EQ(css.count(QLatin1Char('{')), 20);
  EXPECT_TRUE(css.startsWith(QStringLiteral("QCheckBox::indicator{")));
  EXPECT_LT(css.indexOf(QStringLiteral("QMenu::item:selected{")), css.indexOf(QStringLiteral("QMessageBox{")));
  EXPECT_TRUE(css.contains(QStringLiteral("background: rgb(53, 120, 191, 150);")));
}
