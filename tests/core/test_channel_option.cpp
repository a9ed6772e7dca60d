// The colour-channel option strings and their cell rule, against tables of cases and against
// an independent Python peer fed the same random texts.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "core/base/trace.h"
#include "core/formats/channel_option.h"
#include "test_support.h"

using channel_option::Kind;
using channel_option::ReadChannels;
using channel_option::WriteChannels;
using testing_support::Python;
using testing_support::SourcePath;

namespace {

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

const QString kPeer = SourcePath(QStringLiteral("tests/peers/channel_option_peer.py"));

// Sends the whole batch through one Python process, since starting one per text would be slow.
// Output that is not a JSON array comes back as an empty array, which the size checks in the
// random tests catch.
QJsonArray Peer(const QStringList& args, const QJsonArray& input) {
  const auto r = Python(kPeer, args, QJsonDocument(input).toJson(QJsonDocument::Compact));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out).array();
}

QJsonObject ToJson(const QMap<QString, QString>& values) {
  QJsonObject o;
  for (auto it = values.begin(); it != values.end(); ++it) o.insert(it.key(), it.value());
  return o;
}

// Random texts over an alphabet (a character named twice comes twice as often).
QStringList RandomTexts(quint32 seed, int count, const QString& alphabet, int longest) {
  // The texts follow from the seed alone, so the seed in a failure trace is enough to repeat a
  // run. bounded() excludes its limit, hence longest + 1; empty texts occur too.
  QRandomGenerator random(seed);
  QStringList texts;
  for (int i = 0; i < count; ++i) {
    const int length = random.bounded(longest + 1);
    QString t;
    for (int j = 0; j < length; ++j) t += alphabet[random.bounded(alphabet.size())];
    texts << t;
  }
  return texts;
}

}  // namespace

TEST(ChannelOption, ReadsEveryKeyInAnyOrderAndEmptiesTheMissingOnes) {
  // The cases fix the reading rules: a second "=" or "|" ends the value, keys are matched exactly
  // in case and blanks, the last of two equal keys wins, and blanks inside a value stay. Only a
  // known key without "=" counts as skipped, so "G,GS,,junk" counts 2 and not 4.
  struct Case {
    const char* option;
    std::vector<std::pair<const char*, const char*>> set;  // keys not named here read empty
    int skipped;
  } cases[] = {
      {"rgb|R=1/1/1,RS=1/1/2,G=1/1/3,GS=1/1/4,B=1/1/5,BS=1/1/6",
       {{"R", "1/1/1"}, {"RS", "1/1/2"}, {"G", "1/1/3"}, {"GS", "1/1/4"}, {"B", "1/1/5"}, {"BS", "1/1/6"}},
       0},
      {"rgb|R=,RS=,G=,GS=,B=,BS=", {}, 0},
      {"rgb|", {}, 0},
      {"rgb|B=1/2/3,R=4/5/6", {{"B", "1/2/3"}, {"R", "4/5/6"}}, 0},
      {"rgb|R=1/2/3=9", {{"R", "1/2/3"}}, 0},
      {"rgb|R=1/2/3|G=4/5/6", {{"R", "1/2/3"}}, 0},
      {"rgb|X=1/2/3,r=1/2/3, R=1/2/3", {}, 0},
      {"rgb|R=1/1/1,R=2/2/2", {{"R", "2/2/2"}}, 0},
      {"rgb|R= 1 / 2 / 3 ", {{"R", " 1 / 2 / 3 "}}, 0},
      // A channel key without "=" is skipped; the entries after it still load.
      {"rgb|R=1/2/3,G,B=4/5/6", {{"R", "1/2/3"}, {"B", "4/5/6"}}, 1},
      {"rgb|G,GS,,junk", {}, 2},
      {"kelvin|R=1/1/1,W=1/1/1", {{"W", "1/1/1"}}, 0},
      // The kind before "|" is not judged: the parameter names the kind.
      {"other|R=7/7/7", {{"R", "7/7/7"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const QString option = QString::fromUtf8(c.option);
    // Anything that does not start with "kelvin" is read as Rgb, which is how the "other|" case
    // gets its keys.
    const Kind& kind = option.startsWith(QLatin1String("kelvin")) ? channel_option::Kelvin() : channel_option::Rgb();
    const channel_option::Read read = ReadChannels(kind, option);
    // Starts with all keys of the kind and empty values, so the comparison also fails when the
    // reader leaves out a missing key or adds an unknown one.
    QMap<QString, QString> expected;
    for (const QString& key : kind.keys) expected.insert(key, QString());
    for (const auto& [key, value] : c.set) expected[QString::fromUtf8(key)] = QString::fromUtf8(value);
    EXPECT_EQ(read.values, expected);
    EXPECT_EQ(read.skipped.size(), c.skipped) << read.skipped.join(QLatin1Char(';')).toStdString();
  }
}

// The bar is required even where the rest would read well, as in the last text; a bar with nothing
// after it is accepted by the test above.
TEST(ChannelOption, AStringWithoutABarIsAnError) {
  for (const char* option : {"", "rgb", "R=1/1/1,G=1/1/2"}) {
    SCOPED_TRACE(option);
    EXPECT_THROW(ReadChannels(channel_option::Rgb(), QString::fromUtf8(option)), Error);
  }
}

TEST(ChannelOption, WritesEveryKeyInTheFixedOrder) {
  // Missing values are written as empty entries, an unknown key such as X is dropped, and the
  // order comes from the kind and not from the map.
  struct Case {
    const Kind& kind;
    QMap<QString, QString> values;
    const char* text;
  } cases[] = {
      {channel_option::Rgb(), {}, "rgb|R=,RS=,G=,GS=,B=,BS="},
      {channel_option::Kelvin(), {}, "kelvin|W=,WS=,C=,CS="},
      {channel_option::Rgb(), {{"R", "1/2/10"}, {"RS", "1/2/11"}}, "rgb|R=1/2/10,RS=1/2/11,G=,GS=,B=,BS="},
      {channel_option::Kelvin(), {{"W", "1/3/1"}}, "kelvin|W=1/3/1,WS=,C=,CS="},
      {channel_option::Rgb(),
       {{"BS", "6/6/6"}, {"B", "5/5/5"}, {"GS", "4/4/4"}, {"G", "3/3/3"}, {"RS", "2/2/2"}, {"R", "1/1/1"}},
       "rgb|R=1/1/1,RS=2/2/2,G=3/3/3,GS=4/4/4,B=5/5/5,BS=6/6/6"},
      {channel_option::Kelvin(), {{"CS", " 0/0/0"}, {"X", "9/9/9"}}, "kelvin|W=,WS=,C=,CS= 0/0/0"},
  };
  for (const Case& c : cases) {
    const QString text = WriteChannels(c.kind, c.values);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // The peer writes the same map, so a mistake in the expected text above would show up as well.
    EXPECT_EQ(Peer({QStringLiteral("write"), c.kind.kind}, QJsonArray{ToJson(c.values)}).at(0).toString(), text);
  }
}

// What the table of strings in gives out again after a load and a store, byte for byte.
TEST(ChannelOption, StringsInStringsOut) {
  // Normalisation at work: keys come out in the fixed order, missing ones are filled in, and text
  // after a second bar is lost, while blanks inside values survive.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"rgb|R=,RS=,G=,GS=,B=,BS=", "rgb|R=,RS=,G=,GS=,B=,BS="},
      {"rgb|R=1/2/10,RS=1/2/11,G=,GS=,B=,BS=", "rgb|R=1/2/10,RS=1/2/11,G=,GS=,B=,BS="},
      {"rgb|BS=1/1/6,B=1/1/5,R=1/1/1", "rgb|R=1/1/1,RS=,G=,GS=,B=1/1/5,BS=1/1/6"},
      {"rgb|", "rgb|R=,RS=,G=,GS=,B=,BS="},
      {"rgb|R=1/2/3,G,B=4/5/6|tail", "rgb|R=1/2/3,RS=,G=,GS=,B=4/5/6,BS="},
      {"kelvin|W=2/0/1,WS=2/0/2,C=2/0/3,CS=2/0/4", "kelvin|W=2/0/1,WS=2/0/2,C=2/0/3,CS=2/0/4"},
      {"kelvin|CS=31/7/255,W= 1/ 2 /3", "kelvin|W= 1/ 2 /3,WS=,C=,CS=31/7/255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const QString in = QString::fromUtf8(c.in);
    const Kind& kind = in.startsWith(QLatin1String("kelvin")) ? channel_option::Kelvin() : channel_option::Rgb();
    EXPECT_EQ(WriteChannels(kind, ReadChannels(kind, in).values).toUtf8(), QByteArray(c.out));
  }
}

// The Python peer reads the same random option strings to the same values and skips.
TEST(ChannelOption, ReadingAgreesWithThePythonPeer) {
  for (const Kind* kind : {&channel_option::Rgb(), &channel_option::Kelvin()}) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed) + " " + kind->kind.toStdString());
    // Separators are repeated in the alphabet to make entries with and without "=" frequent; "x"
    // and "1" stand for text that is no key.
    QStringList texts = RandomTexts(seed, 400, QStringLiteral("RGBWCS==,,,|/1x "), 24);
    // Mostly well-formed heads, so the payload rules get exercised.
    for (int i = 0; i < texts.size(); i += 2) texts[i].prepend(kind->kind + QLatin1Char('|'));
    QJsonArray input;
    for (const QString& t : texts) input.append(t);
    const QJsonArray peer = Peer({QStringLiteral("read"), kind->kind}, input);
    // Must stop the test on a mismatch, because the loop below pairs the answers with the texts by
    // index.
    ASSERT_EQ(peer.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].toStdString());
      const QJsonObject theirs = peer.at(i).toObject();
      // Both sides have to agree on failure too: if ours throws, the peer must report an error,
      // and if ours returns, it must not.
      try {
        const channel_option::Read ours = ReadChannels(*kind, texts[i]);
        EXPECT_FALSE(theirs.value(QStringLiteral("error")).toBool());
        EXPECT_EQ(QJsonValue(ToJson(ours.values)), theirs.value(QStringLiteral("values")));
        EXPECT_EQ(ours.skipped.size(), theirs.value(QStringLiteral("skipped")).toInt());
      } catch (const Error&) {
        EXPECT_TRUE(theirs.value(QStringLiteral("error")).toBool());
      }
    }
  }
}

// The cell rule (empty or a group address) against the peer's plain regular expression.
TEST(ChannelOption, CellRuleAgreesWithARegularExpression) {
  const quint32 seed = QRandomGenerator::global()->generate();
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Digits and slashes are repeated so that some random texts come near an address; the tab, the
  // line end and the accented letter test what counts as a blank or a digit.
  QStringList texts = RandomTexts(seed, 3000, QStringLiteral("0123456789012345678901234567890123/// +-\t\na.é"), 14);
  // Derived from the traced seed, so one number repeats both generators, yet changed so that the
  // two sequences differ.
  QRandomGenerator random(seed ^ 0x5a5a5a5au);
  // Near-valid texts: three numbers around the limits, some with blanks and signs.
  const QStringList pieces = {
      "0", "7", "8", "31", "32", "255", "256", "-0", "+1", " 5", "5 ", "007", "99999999999999999999"};
  for (int i = 0; i < 1500; ++i) {
    QStringList parts;
    // Each place draws from the same pieces, so a number that fits one place also turns up where
    // it is too large. Signs, leading zeros and a number too long for any integer type are among
    // them.
    for (int j = 0; j < 3; ++j) parts << pieces[random.bounded(pieces.size())];
    texts << parts.join(QLatin1Char('/'));
  }
  texts << ""
        << "31/7/255"
        << "0/0/0"
        << "32/0/0"
        << "0/8/0"
        << "0/0/256"
        << "-1/0/0"
        << "1/2"
        << "1/2/3/4"
        << "1//3"
        << "a/b/c"
        << " 1 / 2 / 3 ";
  QJsonArray input;
  for (const QString& t : texts) input.append(t);
  const QJsonArray peer = Peer({QStringLiteral("address")}, input);
  ASSERT_EQ(peer.size(), texts.size());
  int accepted = 0;
  for (int i = 0; i < texts.size(); ++i) {
    const bool ours = channel_option::IsChannelText(texts[i]);
    EXPECT_EQ(ours, peer.at(i).toBool()) << '"' << texts[i].toStdString() << '"';
    accepted += ours;
  }
  // Guards against an empty success: if both sides refused everything, every comparison above
  // would still pass. Of the 3000 + 1500 + 12 texts, more than 100 must be accepted.
  EXPECT_GT(accepted, 100) << "the random texts reach the accepted side too";
}
