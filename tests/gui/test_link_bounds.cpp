// Controller messages of hostile size or depth, applied to a main window: refused before
// anything is replaced, or handled quickly.

#include <QElapsedTimer>
#include <QLineEdit>

#include "core/formats/project_file.h"
#include "core/link/link_message.h"
#include "link_fixture.h"

using namespace link_test;

namespace {

// Plaintext controller messages go straight into the uploader's Rcv, and the tests then look at
// the global PROJECT and the main window's fields. SetOld plants a recognisable old project, and
// ExpectOld shows that a refused message left it alone; an accepted one shows its new zones
// instead. Nested supplies the depth: Nested(2) is [[]].
QByteArray Nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

class LinkBoundsTest : public LinkTest {
 protected:
  // Marks the tree, the pages, the pictures and a window field, so a message applied only in part
  // is noticed too.
  void SetOld() {
    PROJECT.Devices = Ordered::parse(R"({"Old": {"R": {"D": {"CODE": "L", "INST": {}}}}})");
    PROJECT.Ts = Ordered::parse(R"({"Old.R": {"NAME": "R", "VIS": "yes", "DEV": {"D": "yes"}}})");
    PROJECT.Pics = "old";
    Line("Controller")->setText("before");
  }
  void ExpectOld() {
    EXPECT_EQ(Zones(), QStringList{"Old"});
    EXPECT_EQ(PROJECT.Ts.size(), 1u);
    EXPECT_EQ(PROJECT.Pics, "old");
    EXPECT_EQ(Line("Controller")->text(), "before");
  }
  // Returns milliseconds for the Rcv call alone; the message is built before the clock starts.
  qint64 Apply(const QByteArray& plaintext) {
    QElapsedTimer t;
    t.start();
    uploader->Rcv(plaintext);
    return t.elapsed();
  }
};

TEST_F(LinkBoundsTest, DeepDownloadsAreRefusedAndTheProjectStays) {
  const QByteArray tree = R"({"Z": {"R": {"D": {"CODE": "L", "INST": {}, "X": )" + Nested(100000) + "}}}}";
  // Places the value inside one parameter, where the kFieldDepth limit is tested, while the tree
  // text above nests outside INST.
  const auto parameter = [](const QByteArray& value) {
    return R"({"Z": {"R": {"D": {"CODE": "L", "INST": {"on": {"SET": )" + value + "}}}}}}";
  };
  const QByteArray huge = R"({"Z": {"R": {"D": {"CODE": "L", "INST": {}, "X": [123456789012345678901234567890, )" +
                          Nested(100000) + "]}}}}";
  // One level over the limit fails here, and exactly kFieldDepth passes below. The last value is
  // only one level deep, so depth is not the only ground for refusal.
  for (const QByteArray& bad : {tree, parameter(Nested(project_file::kFieldDepth + 1)), huge,
                                parameter("[0.5, 123456789012345678901234567890]")}) {
    SetOld();
    EXPECT_LT(Apply("DL{SPLIT}" + bad + "{SPLIT}{}{SPLIT}"), 1000);
    ExpectOld();
  }
  // A field's own levels are no fault.
  SetOld();
  Apply("DL{SPLIT}" + parameter(Nested(project_file::kFieldDepth)) + "{SPLIT}{}{SPLIT}");
  EXPECT_EQ(Zones(), QStringList{"Z"});
  // Deep pages alone are dropped as any unreadable pages record: the tree comes, the pages start empty.
  SetOld();
  const QByteArray good = R"({"Z": {"R": {}}})";
  Apply("DL{SPLIT}" + good + R"({SPLIT}{"Z.R": {"NAME": "R", "VIS": "yes", "DEV": )" + Nested(100000) + "}}{SPLIT}");
  EXPECT_EQ(Zones(), QStringList{"Z"});
}

TEST_F(LinkBoundsTest, IdentityWithTooManyZonesChangesNothing) {
  QStringList many;
  // The <= makes one name too many: a bound of 3 would give Z0 to Z3. Removing the last name later
  // lands exactly on the bound.
  for (int i = 0; i <= link_message::kMaxZones; ++i) many.append(QStringLiteral("Z%1").arg(i));
  SetOld();
  // SetOld and ExpectOld do not cover the password field, so its text is kept here for comparison.
  const QString pass = Line("Pass")->text();
  EXPECT_LT(Apply("ID{SPLIT}Name{SPLIT}pw{SPLIT}" + many.join(QLatin1Char(',')).toUtf8()), 1000);
  ExpectOld();
  EXPECT_EQ(Line("Pass")->text(), pass);

  // At the bound the list is applied, quickly.
  many.removeLast();
  EXPECT_LT(Apply("ID{SPLIT}Name{SPLIT}pw{SPLIT}" + many.join(QLatin1Char(',')).toUtf8()), 3000);
  EXPECT_EQ(Zones().size(), link_message::kMaxZones);
  EXPECT_EQ(Zones().first(), "Z0");
  EXPECT_EQ(Line("Controller")->text(), "Name");
}

}  // namespace
