// The macro payload: reading steps, the value rules per kind, building the payload and the
// name of a step's address; every case also answered by an independent Python peer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/formats/macro_option.h"
#include "core/formats/option_string.h"
#include "support/test_support.h"

using macro_option::Step;

namespace {

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Stands in for an address or value that can't be read, and goes into the stored payload like
// ordinary text. It must be defined above kSteps: globals in one source file are built in order of
// definition, and the table copies it while being built.
const QString kMark = QStringLiteral("ошибка");

// Sends requests to the peer and returns its answers, one per request.
QJsonArray Peer(const QJsonArray& requests) {
  const auto r = testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/option_peer.py")), {},
                                         QJsonDocument(requests).toJson(QJsonDocument::Compact));
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so can't be used
  // in a function that returns one. The run goes on after a failure here.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Output that isn't valid JSON gives an empty array, which the callers catch by comparing the
  // number of answers with the number of requests.
  return QJsonDocument::fromJson(r.out).array();
}

// The order address, value, kind is also the order in which the reading test takes a peer's row
// apart.
QJsonArray Row(const Step& s) { return QJsonArray{s.set, s.val, s.opt}; }

// One typed row with the result expected from CheckStep, BuildPayload and the peer alike. A bad
// address and a bad value are replaced separately: 32/0/0 with value 1 keeps the 1 and only the
// address becomes the mark.
struct StepCase {
  Step row;
  Step stored;
  // Set when a mark was stored. A value merely out of range is replaced by 0 without an error, so
  // byte 300 gives false and byte abc gives true.
  bool error;
};

// What one typed row is stored as.
const StepCase kSteps[] = {
    {{"1/2/3", "1", "bit"}, {"1/2/3", "1", "bit"}, false},
    {{"01/2/3", "0", "bit"}, {"01/2/3", "0", "bit"}, false},
    {{"31/7/255", "1", "bit"}, {"31/7/255", "1", "bit"}, false},
    {{"32/0/0", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"1/8/0", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"1/0/256", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"-1/0/0", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"1/2", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"1/2/3/4", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"a/b/c", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{"   ", "1", "bit"}, {kMark, "1", "bit"}, true},
    {{kMark, "1", "bit"}, {kMark, "1", "bit"}, true},
    // bit: exactly 0 or 1, anything else 0, never an error
    {{"1/1/1", "2", "bit"}, {"1/1/1", "0", "bit"}, false},
    {{"1/1/1", "", "bit"}, {"1/1/1", "0", "bit"}, false},
    {{"1/1/1", " 1", "bit"}, {"1/1/1", "0", "bit"}, false},
    {{"1/1/1", kMark, "bit"}, {"1/1/1", "0", "bit"}, false},
    // byte and 2bytes: whole numbers, out of range 0, unreadable the mark
    {{"1/1/1", "255", "byte"}, {"1/1/1", "255", "byte"}, false},
    {{"1/1/1", " 007 ", "byte"}, {"1/1/1", " 007 ", "byte"}, false},
    {{"1/1/1", "300", "byte"}, {"1/1/1", "0", "byte"}, false},
    {{"1/1/1", "-5", "byte"}, {"1/1/1", "0", "byte"}, false},
    {{"1/1/1", "abc", "byte"}, {"1/1/1", kMark, "byte"}, true},
    {{"1/1/1", "1.5", "byte"}, {"1/1/1", kMark, "byte"}, true},
    {{"1/1/1", "", "byte"}, {"1/1/1", kMark, "byte"}, true},
    {{"1/1/1", kMark, "byte"}, {"1/1/1", kMark, "byte"}, true},
    {{"1/1/1", "65535", "2bytes"}, {"1/1/1", "65535", "2bytes"}, false},
    {{"1/1/1", "65536", "2bytes"}, {"1/1/1", "0", "2bytes"}, false},
    {{"1/1/1", "+12", "2bytes"}, {"1/1/1", "+12", "2bytes"}, false},
    // T: decimal numbers 0 to 50
    {{"1/1/1", "12.5", "T"}, {"1/1/1", "12.5", "T"}, false},
    {{"1/1/1", "50", "T"}, {"1/1/1", "50", "T"}, false},
    {{"1/1/1", "50.0", "T"}, {"1/1/1", "50.0", "T"}, false},
    {{"1/1/1", "-0.0", "T"}, {"1/1/1", "-0.0", "T"}, false},
    {{"1/1/1", "50.1", "T"}, {"1/1/1", "0", "T"}, false},
    {{"1/1/1", "50.0001", "T"}, {"1/1/1", "0", "T"}, false},
    {{"1/1/1", "-0.5", "T"}, {"1/1/1", "0", "T"}, false},
    {{"1/1/1", "12,5", "T"}, {"1/1/1", kMark, "T"}, true},
    {{"1/1/1", "12.", "T"}, {"1/1/1", kMark, "T"}, true},
    {{"1/1/1", ".5", "T"}, {"1/1/1", kMark, "T"}, true},
    {{"1/1/1", "", "T"}, {"1/1/1", kMark, "T"}, true},
    // another kind: value unchecked, kind bit; a value that would split the payload is refused
    {{"1/1/1", "7", "word"}, {"1/1/1", "7", "bit"}, false},
    {{"1/1/1", "", "Bit"}, {"1/1/1", "", "bit"}, false},
    {{"1/1/1", "a,b", "word"}, {"1/1/1", kMark, "bit"}, true},
    {{"1/1/1", "a:b", "word"}, {"1/1/1", kMark, "bit"}, true},
    {{"1/1/1", "a|b", "word"}, {"1/1/1", kMark, "bit"}, true},
};

}  // namespace

// Runs each row through the single check, through a payload of that one row and through the peer.
// Byte 300 at 1/1/1 must give 1/1/1:0:byte without an error in the last two, and the same three
// parts from CheckStep.
TEST(MacroOption, EachRowIsStoredByItsKindsRuleAsThePeerDoes) {
  QJsonArray requests;
  for (const StepCase& c : kSteps) requests.append(QJsonObject{{"macro_build", QJsonArray{Row(c.row)}}});
  const QJsonArray answers = Peer(requests);
  // Answers are matched to rows by position alone. With too few of them, the missing ones would
  // read as empty text and false and blur the real cause.
  ASSERT_EQ(answers.size(), requests.size());
  int i = 0;
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE((c.row.set + " | " + c.row.val + " | " + c.row.opt).toStdString());
    const macro_option::Checked got = macro_option::CheckStep(c.row);
    EXPECT_EQ(got.step.set, c.stored.set);
    EXPECT_EQ(got.step.val, c.stored.val);
    EXPECT_EQ(got.step.opt, c.stored.opt);
    EXPECT_EQ(got.error, c.error);
    // The expected payload is joined from the stored parts, so it contains the mark when there is
    // an error: an error is reported beside the payload and doesn't empty it.
    const QString line = c.stored.set + ':' + c.stored.val + ':' + c.stored.opt;
    const macro_option::Built built = macro_option::BuildPayload({c.row});
    EXPECT_EQ(built.payload, line);
    EXPECT_EQ(built.error, c.error);
    const QJsonObject peer = answers[i++].toObject();
    EXPECT_EQ(peer["payload"].toString(), line) << "peer";
    EXPECT_EQ(peer["error"].toBool(), c.error) << "peer";
  }
}

// A row whose address is empty is left out before its value is looked at, and leaves no empty item
// between commas. Three rows with a blank middle one give 1/1/1:1:bit,1/1/3:128:byte, so the third
// moves up to second place. Equal rows are both kept. An address of spaces isn't empty in this
// sense; kSteps expects the mark for it.
TEST(MacroOption, RowsWithoutAnAddressGiveNoStep) {
  struct Case {
    QVector<Step> rows;
    QString payload;
  } cases[] = {
      {{}, ""},
      {QVector<Step>(50, macro_option::EmptyStep()), ""},
      {{{"1/2/3", "1", "bit"}, {"1/2/3", "1", "bit"}}, "1/2/3:1:bit,1/2/3:1:bit"},
      {{{"1/1/1", "1", "bit"}, {"", "9", "byte"}, {"1/1/3", "128", "byte"}}, "1/1/1:1:bit,1/1/3:128:byte"},
      {{{"", "x,y", "word"}, {"5/5/5", "1", "T"}}, "5/5/5:1:T"},
  };
  QJsonArray requests;
  for (const Case& c : cases) {
    QJsonArray rows;
    for (const Step& s : c.rows) rows.append(Row(s));
    requests.append(QJsonObject{{"macro_build", rows}});
  }
  const QJsonArray answers = Peer(requests);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(macro_option::BuildPayload(cases[i].rows).payload, cases[i].payload);
    // Holds for the value x,y too: with an address it would be refused, but its row has none.
    EXPECT_FALSE(macro_option::BuildPayload(cases[i].rows).error);
    EXPECT_EQ(answers[i].toObject()["payload"].toString(), cases[i].payload) << "peer";
  }
}

// An item's place between the commas decides its row. An empty item, or one without exactly three
// parts, leaves its row empty and doesn't shift those after it. The result has 50 rows whatever
// the payload's length.
TEST(MacroOption, ReadingFillsRowsByPositionAndDrawsTheRestEmpty) {
  QString sixty;
  // arg replaces both %1 marks, so item 7 reads 1/1/7:7:byte and a misplaced row shows in its
  // address and its value. The comma is left out before item 0.
  for (int i = 0; i < 60; ++i) sixty += (i ? "," : "") + QStringLiteral("1/1/%1:%1:byte").arg(i);
  // The checks after the loop pick entries 1, 2 and 3 by index, so new payloads must not be put in
  // front of them.
  const QString payloads[] = {
      "",
      "1/1/1:1:bit,1/1/2:128:byte",
      "1/1/1:1:bit,,1/1/3:0:T",
      "1/1/1:1,1/1/2:1:bit:x,1/1/3:1:bit",
      ":::,1/1/1::",
      kMark + ":" + kMark + ":byte",
      sixty,
  };
  QJsonArray requests;
  for (const QString& p : payloads) requests.append(QJsonObject{{"macro_read", p}});
  const QJsonArray answers = Peer(requests);
  for (int i = 0; i < int(std::size(payloads)); ++i) {
    SCOPED_TRACE(payloads[i].toStdString());
    const QVector<Step> rows = macro_option::ReadSteps(payloads[i]);
    // Must stop the test on a wrong size, since the loop below indexes 50 rows unchecked.
    ASSERT_EQ(rows.size(), 50);
    const QJsonArray peer = answers[i].toArray();
    ASSERT_EQ(peer.size(), 50);
    for (int r = 0; r < 50; ++r) {
      const QJsonArray p = peer[r].toArray();
      // The parentheses around Step keep the preprocessor from taking the commas inside the braces
      // as separators of macro arguments.
      EXPECT_EQ(rows[r], (Step{p[0].toString(), p[1].toString(), p[2].toString()})) << "row " << r + 1;
    }
  }
  // The cases the editor relies on, stated plainly.
  const QVector<Step> two = macro_option::ReadSteps(payloads[1]);
  EXPECT_EQ(two[1], (Step{"1/1/2", "128", "byte"}));
  EXPECT_EQ(two[2], macro_option::EmptyStep());
  const QVector<Step> gap = macro_option::ReadSteps(payloads[2]);
  EXPECT_EQ(gap[1], macro_option::EmptyStep());
  EXPECT_EQ(gap[2], (Step{"1/1/3", "0", "T"}));
  // The first two items have two and four parts; the third still lands in the third row.
  EXPECT_EQ(macro_option::ReadSteps(payloads[3])[2], (Step{"1/1/3", "1", "bit"}));
  EXPECT_EQ(macro_option::ReadSteps(payloads[3])[0], macro_option::EmptyStep());
  // Items 0 to 49 fill the rows, and the last ten of the sixty are dropped.
  EXPECT_EQ(macro_option::ReadSteps(sixty)[49], (Step{"1/1/49", "49", "byte"}));
}

// The payload ends at a second bar if there is one. An empty payload after the bar is valid, while
// a missing bar, another kind or a different letter case throws.
TEST(MacroOption, PayloadOfTakesTheTextBetweenTheBarsOfItsOwnKindOnly) {
  EXPECT_EQ(option_string::PayloadOf("macro|", "macro"), "");
  EXPECT_EQ(option_string::PayloadOf("macro|1/1/1:1:bit|rest", "macro"), "1/1/1:1:bit");
  EXPECT_EQ(option_string::PayloadOf("tts|Login:a", "tts"), "Login:a");
  for (const char* other : {"macro", "", "ip|1.2.3.4", "tts|Login:a", "Macro|x"}) {
    SCOPED_TRACE(other);
    EXPECT_THROW(option_string::PayloadOf(QString::fromUtf8(other), "macro"), std::exception);
  }
}

TEST(MacroOption, AStepIsNamedByTheFirstParameterUsingItsAddress) {
  // The expected names depend on the tree keeping the order of the text. Sorted by name, level
  // would come before on, and 1/1/2 would be found as SET of level. The number in odd must be
  // passed over, and its STATE ends in a space, so 1/1/5 doesn't match: addresses are compared as
  // exact text.
  const Ordered tree = Ordered::parse(R"({
    "Z": {"R": {"Lamp": {"INST": {"on": {"SET": "1/1/1", "STATE": "1/1/2"},
                                   "level": {"SET": "1/1/2", "STATE": "1/1/3"},
                                   "both": {"SET": "1/1/4", "STATE": "1/1/4"},
                                   "odd": {"SET": 5, "STATE": "1/1/5 "}}}},
           "R2": {"Fan": {"INST": {"on": {"SET": "1/1/3", "STATE": "1/1/1"}}}}},
    "Z2": {}
  })");
  struct Case {
    const char* address;
    const char* name;
  } cases[] = {
      {"1/1/1", "SET Z.R.Lamp.on"},
      {"1/1/2", "STATE Z.R.Lamp.on"},  // STATE of an earlier parameter before SET of a later one
      {"1/1/3", "STATE Z.R.Lamp.level"},
      {"1/1/4", "SET Z.R.Lamp.both"},
      {"1/1/01", ""},
      {" 1/1/1", ""},
      {"1/1/5", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(macro_option::StepName(tree, c.address), QString::fromUtf8(c.name));
  }
  EXPECT_EQ(macro_option::StepName(tree, ""), "");
  // Odd has no INST. Looking up an address here must throw, so that a damaged tree isn't taken for
  // an address nobody uses, which gives an empty name.
  const Ordered broken = Ordered::parse(R"({"Z": {"R": {"Odd": {"CODE": "x"}, "Lamp": {"INST": {}}}}})");
  EXPECT_THROW(macro_option::StepName(broken, "1/1/1"), std::exception);
  EXPECT_EQ(macro_option::StepName(broken, ""), "") << "an empty address looks nothing up";
}
