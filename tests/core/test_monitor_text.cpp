// Monitor text: strict UTF-8 and cp1251 decoding against Python's codecs, the splitting of
// received bytes into whole lines, and the count of pending characters.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "core/link/monitor_text.h"
#include "test_support.h"

namespace {

// Nothing checks that codec and encoding mean the same thing, so each sample must set them as a
// pair.
struct Sample {
  const char* codec;  // Python's name
  MonitorEncoding encoding;
  QByteArray bytes;
};

// "OK <utf8 hex>" or "ERR", as the reference script prints it.
QString Ours(const Sample& s) {
  // Any exception becomes ERR, so a refusal is compared as an outcome like any other; its type and
  // message don't count.
  try {
    // Hex of the UTF-8 form keeps the comparison in plain ASCII for both encodings: cp1251 byte c7
    // gives OK d097.
    return QStringLiteral("OK ") + QString::fromLatin1(DecodeMonitorText(s.bytes, s.encoding).toUtf8().toHex());
  } catch (...) {
    return QStringLiteral("ERR");
  }
}

void CompareWithPython(const QList<Sample>& samples) {
  QByteArray input;
  // Hex also keeps a line feed or zero byte in a sample from breaking the one-line-per-sample
  // input.
  for (const Sample& s : samples) input += QByteArray(s.codec) + ' ' + s.bytes.toHex() + '\n';
  const auto result =
      testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/decode_peer.py")), {}, input);
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  // Trimming first removes the final line feed, which would otherwise add an empty answer and
  // upset the count.
  const QList<QByteArray> answers = result.out.trimmed().split('\n');
  ASSERT_EQ(answers.size(), samples.size());
  // An empty sample gives OK followed by a bare space, so both sides are trimmed before they are
  // compared.
  for (int i = 0; i < samples.size(); ++i)
    EXPECT_EQ(Ours(samples[i]).trimmed(), QString::fromLatin1(answers[i].trimmed()))
        << samples[i].codec << " " << samples[i].bytes.toHex().toStdString();
}

// fromHex skips characters that aren't hex digits, so a typo in a literal changes the sample
// silently.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace

// Each byte is a sample of its own, so one that has no character, such as 98, fails alone and
// hides no other.
TEST(MonitorText, EveryCp1251ByteAsPythonDecodesIt) {
  QList<Sample> samples;
  for (int b = 0; b < 256; ++b)
    samples.append({"cp1251", MonitorEncoding::Cp1251, QByteArray(1, static_cast<char>(b))});
  CompareWithPython(samples);
}

// The valid samples sit on the limits of each length: c280 and dfbf are the first and last
// two-byte characters, and f48fbfbf is the last character of all, with f4908080 just past it.
TEST(MonitorText, Utf8EdgesAsPythonDecodesThem) {
  QList<Sample> samples;
  for (const char* hex : {"",         "41",       "d097d0b0d0bb", "c280",     "dfbf",
                          "e0a080",   "efbfbf",   "f0908080",     "f48fbfbf",
                          "efbbbf41",                                          // a byte-order mark stays a character
                          "c0af",     "c1bf",     "e08080",       "f08080af",  // overlong forms
                          "eda080",   "edbfbf",                                // surrogates
                          "f4908080", "f5808080", "ff",           "fe",       "80",
                          "bf",       "d0",       "e0a0",         "f09080",  // cut off
                          "d041",     "e0a041",   "0d",           "00"}) {
    samples.append({"utf-8", MonitorEncoding::Utf8, Hex(hex)});
  }
  CompareWithPython(samples);
}

TEST(MonitorText, RandomBytesDecodeAsInPython) {
  // Short strings over bytes near the edges of the UTF-8 ranges, and whole random bytes.
  const unsigned char edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x98, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2,
                                 0xd0, 0xdf, 0xe0, 0xe1, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
  // The fixed seed gives the same strings on each run, so a failure can be repeated.
  QRandomGenerator random(20240611);
  QList<Sample> samples;
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes;
    const int length = 1 + random.bounded(6);
    // Two strings in three draw from the edge bytes, since evenly random bytes seldom form long
    // sequences; those with i divisible by 3 use the full range.
    for (int k = 0; k < length; ++k)
      bytes.append(static_cast<char>(i % 3 ? edges[random.bounded(int(sizeof edges))] : random.bounded(256)));
    samples.append({"utf-8", MonitorEncoding::Utf8, bytes});
    samples.append({"cp1251", MonitorEncoding::Cp1251, bytes});
  }
  CompareWithPython(samples);
}

// Only bytes up to the last line feed are decoded and removed from pending. A character cut in
// half after it, such as d0, therefore waits for its other bytes and isn't an error.
TEST(MonitorText, WholeLinesAreTakenAndTheTailWaits) {
  struct Case {
    const char* name;
    QByteArray pending;
    QStringList lines;
    QByteArray tail;
  };
  const QList<Case> cases = {
      {"two lines", "A\nB\n", {"A", "B"}, ""},
      {"no line feed", "hel", {}, "hel"},
      {"line and start of the next", "A\nB1", {"A"}, "B1"},
      {"only line feeds", "\n\n\n", {}, ""},
      {"carriage return stays", "x\r\n", {"x\r"}, ""},
      {"cut character waits whole", Hex("41d0"), {}, Hex("41d0")},
      {"cut character after a line", Hex("410ad0"), {"A"}, Hex("d0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the call shortens its argument to the tail and the cases are const.
    QByteArray pending = c.pending;
    EXPECT_EQ(TakeMonitorLines(pending, MonitorEncoding::Utf8), c.lines);
    EXPECT_EQ(pending, c.tail);
  }
  // Here the bad byte is inside a finished line, where no later bytes can complete it, so the call
  // throws. What pending holds afterwards isn't checked.
  QByteArray bad = Hex("ff0a41");
  EXPECT_THROW(TakeMonitorLines(bad, MonitorEncoding::Utf8), std::exception);
  QByteArray noCharacter = Hex("980a");
  EXPECT_THROW(TakeMonitorLines(noCharacter, MonitorEncoding::Cp1251), std::exception);
  QByteArray cp = Hex("c7e0eb0a");
  EXPECT_EQ(TakeMonitorLines(cp, MonitorEncoding::Cp1251), QStringList{QStringLiteral("Зал")});
}

TEST(MonitorText, PendingCharactersCountCharactersNotBytes) {
  struct Case {
    const char* name;
    QByteArray bytes;
    MonitorEncoding encoding;
    qint64 count;
  };
  // The first case is 20 bytes for 10 characters. In d0b6b6 the lead byte takes one b6, and the
  // second b6 counts alone, giving 2.
  const Case cases[] = {
      {"two-byte characters", QString(10, QChar(0x0436)).toUtf8(), MonitorEncoding::Utf8, 10},
      {"a cut character counts once", Hex("d0"), MonitorEncoding::Utf8, 1},
      {"three- and four-byte characters", Hex("e282acf09f9880"), MonitorEncoding::Utf8, 2},
      // Bytes that never make a character still count, so they cannot pile up without bound.
      {"stray continuation bytes", Hex("808080"), MonitorEncoding::Utf8, 3},
      {"a lead byte takes no more than its own", Hex("d0b6b6"), MonitorEncoding::Utf8, 2},
      {"cp1251 byte by byte", Hex("c7e0eb"), MonitorEncoding::Cp1251, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonitorCharCount(c.bytes, c.encoding), c.count);
  }
}

TEST(MonitorText, CommandsEncodeInTheMonitorEncoding) {
  EXPECT_EQ(EncodeMonitorText(QStringLiteral("START\n"), MonitorEncoding::Utf8), QByteArray("START\n"));
  EXPECT_EQ(EncodeMonitorText(QStringLiteral("Зал"), MonitorEncoding::Cp1251), Hex("c7e0eb"));
  // A character the encoding lacks must throw and not be sent as a substitute.
  EXPECT_THROW(EncodeMonitorText(QStringLiteral("日"), MonitorEncoding::Cp1251), std::exception);
}
