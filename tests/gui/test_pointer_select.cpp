// The pointer-driven selection after a connect or download: a click on our own device list
// at the pointer's offset from the button pressed last, also under an interface scale.

#include <QCursor>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QWindow>

#include "support/recording_platform.h"
#include "test_support.h"
#include "tree_fixture.h"

namespace {

using tree::Device;
using tree::MainTest;

class PointerSelect : public MainTest {
 protected:
  void Fill() {
    for (int i = 0; i < 6; ++i) Zone("Zone1")["A"][S(QStringLiteral("d%1").arg(i))] = Device("relay", {"on"});
    M().Show();
    M().Device_List_Fill();
    PROJECT.Device_Cur = "d0";
    M().Show();
  }
  // The offset within the list (its own coordinates) of the middle of entry `row`.
  QPoint EntryOffset(int row) {
    QListWidget* list = List("Device_List");
    return list->viewport()->mapTo(list, list->visualItemRect(list->item(row)).center());
  }
  QWidget* Button(const char* name) { return W<QPushButton>(&M(), name); }
};

TEST_F(PointerSelect, ClickAtTheOffsetFromTheReferenceButton) {
  Make();
  Fill();
  struct Case {
    std::optional<QString> selFirst;
    const char* button;
    int row;
  };
  for (const Case& c : {Case{QString("cn"), "Connect", 2}, Case{QString("dl"), "Dl", 3}, Case{std::nullopt, "Dl", 1}}) {
    SCOPED_TRACE(c.button);
    testing_support::RecordingPlatform pointer;
    SEL_FIRST = c.selFirst;
    const QPoint offset = EntryOffset(c.row);
    const QPoint start = Button(c.button)->mapToGlobal(offset);
    pointer.pointer = start;
    M().SelFirst();
    ASSERT_EQ(pointer.clicks.size(), 1);
    EXPECT_EQ(pointer.clicks[0].target, List("Device_List"));
    EXPECT_EQ(pointer.clicks[0].global, List("Device_List")->mapToGlobal(offset));
    EXPECT_TRUE(pointer.clicks[0].delivered);
    EXPECT_EQ(Current(List("Device_List")), QStringLiteral("Zone1.A.d%1").arg(c.row));
    EXPECT_EQ(PROJECT.Device_Cur, QStringLiteral("d%1").arg(c.row));
    EXPECT_EQ(Current(List("Device")), QStringLiteral("d%1").arg(c.row));
    ASSERT_FALSE(pointer.moves.isEmpty());
    EXPECT_EQ(pointer.moves.last(), start);  // the pointer back where it was
  }
  SEL_FIRST.reset();
}

TEST_F(PointerSelect, OffTheListNothingIsClicked) {
  Make();
  Fill();
  testing_support::RecordingPlatform pointer;
  SEL_FIRST = QString("cn");
  // The pointer far left of the button: the point falls outside the list.
  pointer.pointer = Button("Connect")->mapToGlobal(QPoint(-5000, 5));
  M().SelFirst();
  ASSERT_EQ(pointer.clicks.size(), 1);
  EXPECT_FALSE(pointer.clicks[0].delivered);
  EXPECT_EQ(PROJECT.Device_Cur, QString("d0"));
  // An empty list: the click selects nothing.
  PROJECT.Devices = Ordered::object();
  M().Device_List_Fill();
  pointer.pointer = Button("Connect")->mapToGlobal(QPoint(5, 5));
  M().SelFirst();
  EXPECT_EQ(List("Device_List")->currentItem(), nullptr);
  SEL_FIRST.reset();
}

// Under an interface scale, in a child run of this test with QT_SCALE_FACTOR set, on the
// program's own pointer services and a real X server (Xvfb; the offscreen platform does not
// scale its hit test): the click lands on the entry at the same offset.
TEST_F(PointerSelect, UnderAnInterfaceScale) {
  if (qEnvironmentVariableIsEmpty("LUMO_SCALED_CHILD")) {
    if (!QFile::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    for (const char* factor : {"2", "0.9", "1.5"}) {
      QProcessEnvironment env;
      env.insert("QT_SCALE_FACTOR", factor);
      env.insert("LUMO_SCALED_CHILD", factor);
      const auto run = testing_support::RunTestOnX("PointerSelect.UnderAnInterfaceScale", "4000x3000", env);
      EXPECT_EQ(run.exitCode, 0) << factor << "\n" << run.out.toStdString() << run.err.toStdString();
      EXPECT_NE(run.out.indexOf("[  PASSED  ] 1 test"), -1) << run.out.toStdString();
    }
    return;
  }
  const double factor = qEnvironmentVariable("LUMO_SCALED_CHILD").toDouble();
  Make();
  Fill();
  ASSERT_DOUBLE_EQ(M().windowHandle()->devicePixelRatio(), factor);  // the scale is in force
  SEL_FIRST = QString("dl");
  const QPoint offset = EntryOffset(4);
  const QPoint start = Button("Dl")->mapToGlobal(offset);
  QCursor::setPos(start);
  M().SelFirst();
  EXPECT_EQ(Current(List("Device_List")), "Zone1.A.d4");
  EXPECT_EQ(PROJECT.Device_Cur, QString("d4"));
  EXPECT_EQ(QCursor::pos(), start);
  SEL_FIRST.reset();
}

}  // namespace
