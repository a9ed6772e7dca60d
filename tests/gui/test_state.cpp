/*
 * Pins the shared start values, the application's style sheet and the ordered JSON records. The
 * style sheet is checked in three steps: a few landmarks, then its whole text against one rebuilt
 * from a table of rules, then a menu painted with it and read back by pixel. The records are
 * checked at compile time for members that move without throwing, and at run time for their order
 * through 20000 inserts, reassignment and removal.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QAction>
#include <QImage>
#include <QMenu>

#include "core/base/state.h"
#include "core/link/monitor_buffer.h"
#include "gui/kit/appearance.h"

TEST(SharedState, ColoursAndInitialValues) {
  EXPECT_EQ(VER, QStringLiteral("2.33"));
  EXPECT_EQ(MENU, QColor(240, 246, 255));
  EXPECT_EQ(BLUE, QColor(0, 80, 160));
  EXPECT_EQ(RED, QColor(176, 0, 0));
  EXPECT_EQ(GREEN, QColor(0, 112, 0));
  EXPECT_EQ(MAGENTA, QColor(158, 10, 132));
  // These globals are read without being reset, so the checks hold only while no earlier test in
  // the same process has left options, a selection, a scan count or waiting lines behind.
  EXPECT_TRUE(OPTIONS.isEmpty());
  EXPECT_FALSE(SEL_FIRST.has_value());
  EXPECT_EQ(SCAN.load(), 0);
  EXPECT_TRUE(ESF.isEmpty() && LUMO_IP.Texts().isEmpty() && KNX_BUFF.Waiting().isEmpty() &&
              LUMO_BUFF.Waiting().isEmpty());
  EXPECT_EQ(PASS_NUM, QStringLiteral("0123456789"));
  EXPECT_EQ(PASS_L, QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM"));
  EXPECT_EQ(PASS_l, QStringLiteral("qwertyuiopasdfghjklzxcvbnm"));
  EXPECT_TRUE(APP_PATH.endsWith(QLatin1Char('/')));
}

TEST(SharedState, StyleSheetHoldsTwentyRulesInOrder) {
  const QString css = StyleSheet();
  EXPECT_EQ(css.count(QLatin1Char('{')), 20);
  EXPECT_TRUE(css.startsWith(QStringLiteral("QCheckBox::indicator{")));
  EXPECT_LT(css.indexOf(QStringLiteral("QMenu::item:selected{")), css.indexOf(QStringLiteral("QMessageBox{")));
  EXPECT_TRUE(css.contains(QStringLiteral("background: rgba(53, 120, 191, 150);")));
}

// Every rule, selector and declaration in order: selector, "{", each declaration with ";", "}".
TEST(SharedState, StyleSheetRulesExactly) {
  // Declarations are compared character for character, blanks included: some have one after the
  // colon, some none. Order is part of the check because the later of two rules with equal
  // specificity wins.
  const std::vector<std::pair<QString, QStringList>> rules = {
      {"QCheckBox::indicator",
       {"border: 1px solid #B0B0B0", "border-radius: 3px", "background-color:#f0f0f0", "color: #0078d7", "width: 8px",
        "height: 8px", "margin: 0px", "padding: 0px"}},
      {"QCheckBox::indicator:checked",
       {"border: 1px solid #0078d7", "background-color: #e5f1fb", "border-radius: 3px", "color: #0078d7"}},
      {"QSlider::groove:horizontal",
       {"border: 1px solid #C0C0C0", "height: 14px", "background: #E0E0E0", "margin: 0px", "border-radius: 3px"}},
      {"QSlider::handle:horizontal",
       {"border: 1px solid #0078d7", "background: #e5f1fb", "width: 20px", "height: 14px", "border-radius: 3px"}},
      {"QLineEdit", {"border-radius:2px"}},
      {"QLineEdit:disabled", {"background-color:#f0f0f0"}},
      {"QComboBox", {"border-radius:2px"}},
      {"QPushButton",
       {"background-color:#FFFFFF", "border-radius:2px", "border:1px solid #E0E0E0", "color:#000000",
        "padding: 0px 5px 0px 5px"}},
      {"QPushButton:hover:!pressed", {"background-color:#e5f1fb", "border:1px solid #0078d7"}},
      {"QPushButton:pressed", {"background-color:#0078d7"}},
      {"QPushButton:disabled", {"color:#808080", "background-color:#f0f0f0"}},
      {"QMenu", {"background-color: white", "font-size: 11px"}},
      {"QMenu::item", {"padding: 2px 10px 2px 10px", "border: 0px", "spacing: 2px"}},
      {"QMenu::item:selected", {"border-color: darkblue", "background: rgba(53, 120, 191, 150)", "color:white"}},
      {"QMenu::separator", {"height: 1px", "margin: 1px 1px 1px 1px"}},
      {"QMenu::indicator", {"width: 20px", "height: 15px"}},
      {"QListWidget:disabled", {"background-color:#F4F4F4"}},
      {"QTableWidget:disabled", {"color:#000000"}},
      {"QDialogButtonBox", {"icon-size: 25px 25px", "qproperty-iconSize: 25px 25px", "font-size: 13px"}},
      {"QMessageBox", {"icon-size: 25px 25px", "qproperty-iconSize: 25px 25px", "font-size: 13px"}},
  };
  QString expected;
  for (const auto& [selector, declarations] : rules) {
    expected += selector + "{";
    for (const QString& d : declarations) expected += d + ";";
    expected += "}";
  }
  // Line breaks between rules carry no meaning.
  QString css = StyleSheet();
  // Only line feeds go; a blank or tab indenting a rule would stay and fail the comparison.
  css.remove(QLatin1Char('\n'));
  EXPECT_EQ(css, expected);
}

// Qt's parser takes the menu colour: the selected item is drawn in it, half see-through over
// the menu's white, and no warning is given.
TEST(SharedState, MenuSelectionColourIsDrawn) {
  // The message handler is a plain function pointer, so the lambda cannot capture; a static list
  // is reachable without that. It outlives the test body, hence the clear.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg) warnings << text;
      });
  QMenu menu;
  menu.setStyleSheet(StyleSheet());
  QAction* first = menu.addAction(QStringLiteral("Первый"));
  menu.addAction(QStringLiteral("Второй"));
  menu.ensurePolished();
  // An active action is painted as selected although the menu is never popped up; grab renders it
  // off screen.
  menu.setActiveAction(first);
  const QImage image = menu.grab().toImage();
  qInstallMessageHandler(before);
  // Three pixels in from the left edge is still within the item's 10px padding, so the sample hits
  // background and no letter.
  const QRect item = menu.actionGeometry(first);
  // 150 of 255 of (53, 120, 191) over white.
  const QColor pixel = image.pixelColor(item.left() + 3, item.center().y());
  // Red: 53 * 150/255 + 255 * 105/255 = 31 + 105 = 136. Green gives 71 + 105 = 176, blue 112 + 105
  // = 217; the tolerance of 2 absorbs rounding.
  EXPECT_NEAR(pixel.red(), 136, 2);
  EXPECT_NEAR(pixel.green(), 176, 2);
  EXPECT_NEAR(pixel.blue(), 217, 2);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The ordered records: insertion order with hashed lookup, and members moved when the
// storage under a map grows.
static_assert(std::is_nothrow_move_constructible_v<Ordered::object_t::value_type>,
              "members of a map must move, not copy, when its storage grows");
// Moving a pair with a const string key copies that key, which may allocate and throw.
static_assert(!std::is_const_v<Ordered::object_t::value_type::first_type>,
              "a const key would force copies of the members");

TEST(SharedState, OrderedMapsKeepInsertionOrderAndFirstPosition) {
  Ordered map = Ordered::object();
  std::vector<std::string> order;
  for (int i = 0; i < 20000; ++i) {
    // 7919 shares no factor with 20000, so the products modulo 20000 hit each number from 0 to
    // 19999 once, in scattered order: k0, k7919, k15838, k3757. No key repeats, and insertion
    // order differs from sorted order.
    const std::string key = "k" + std::to_string(i * 7919 % 20000);
    order.push_back(key);
    map[key] = Ordered::object();
    map[key]["n"] = std::to_string(i);
  }
  // Assigning again keeps the position and takes the value.
  map["k0"] = "last";
  map[order[100]]["n"] = "changed";
  ASSERT_EQ(map.size(), order.size());
  size_t i = 0;
  for (auto it = map.begin(); it != map.end(); ++it, ++i) EXPECT_EQ(it.key(), order[i]);
  EXPECT_EQ(map.begin().key(), "k0");
  EXPECT_EQ(map["k0"], "last");
  EXPECT_EQ(map.at(order[100]).at("n"), "changed");
  EXPECT_EQ(map.at(order[19999]).at("n"), "19999");
  EXPECT_TRUE(map.contains("k19999") && !map.contains("k20000"));
  // Taking one out closes the gap and leaves the others in order.
  map.erase(order[1]);
  // Removing k7919 moves k15838 into second place; lookups must follow the shifted positions.
  EXPECT_EQ(std::next(map.begin()).key(), order[2]);
  EXPECT_EQ(map.find(order[1]), map.end());
  EXPECT_EQ(map.size(), order.size() - 1);
  // Order counts when records are compared, as it does for the texts written from them.
  EXPECT_NE(Ordered::parse(R"({"a": 1, "b": 2})"), Ordered::parse(R"({"b": 2, "a": 1})"));
  // A repeated key in parsed text acts like a second assignment: "a" keeps its first place and
  // takes 3.
  EXPECT_EQ(Ordered::parse(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
}
