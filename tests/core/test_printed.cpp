// The printed text against Python 3's repr of the same values.
#include <gtest/gtest.h>

#include <QChar>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

#include "core/formats/printed.h"
#include "core/link/upload_message.h"
#include "test_support.h"

using testing_support::Python;
using testing_support::SourcePath;

namespace {

QByteArray Hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex(); }

std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

// Runs the Python peer on request lines; one answer line per request.
QList<QByteArray> AskPython(const QList<QByteArray>& lines) {
  QByteArray input = lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n';
  const auto result = Python(SourcePath(QStringLiteral("tests/peers/repr_peer.py")), {}, input);
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  QList<QByteArray> answers = result.out.split('\n');
  if (!answers.isEmpty() && answers.last().isEmpty()) answers.removeLast();
  EXPECT_EQ(answers.size(), lines.size());
  return answers;
}

// The repr that Python gives for each value, as UTF-8 text.
std::vector<std::string> PythonRepr(const std::vector<Ordered>& values) {
  QList<QByteArray> lines;
  for (const Ordered& v : values) {
    if (v.is_string())
      lines << "T " + Hex(v.get<std::string>());
    else
      lines << "J " + QByteArray::fromStdString(v.dump(-1, ' ', true));
  }
  std::vector<std::string> out;
  for (const QByteArray& answer : AskPython(lines)) out.push_back(QByteArray::fromHex(answer).toStdString());
  return out;
}

void ExpectSameAsPython(const std::vector<Ordered>& values) {
  const std::vector<std::string> expected = PythonRepr(values);
  ASSERT_EQ(expected.size(), values.size());
  int mismatches = 0;
  for (size_t i = 0; i < values.size() && mismatches < 20; ++i) {
    const std::string ours = Printed(values[i]);
    if (ours != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << "value " << values[i].dump(-1, ' ', true, Ordered::error_handler_t::replace)
                    << "\n ours:   " << ours << "\n python: " << expected[i];
    }
  }
}

const char* CategoryName(QChar::Category c) {
  switch (c) {
    case QChar::Mark_NonSpacing:
      return "Mn";
    case QChar::Mark_SpacingCombining:
      return "Mc";
    case QChar::Mark_Enclosing:
      return "Me";
    case QChar::Number_DecimalDigit:
      return "Nd";
    case QChar::Number_Letter:
      return "Nl";
    case QChar::Number_Other:
      return "No";
    case QChar::Separator_Space:
      return "Zs";
    case QChar::Separator_Line:
      return "Zl";
    case QChar::Separator_Paragraph:
      return "Zp";
    case QChar::Other_Control:
      return "Cc";
    case QChar::Other_Format:
      return "Cf";
    case QChar::Other_Surrogate:
      return "Cs";
    case QChar::Other_PrivateUse:
      return "Co";
    case QChar::Other_NotAssigned:
      return "Cn";
    case QChar::Letter_Uppercase:
      return "Lu";
    case QChar::Letter_Lowercase:
      return "Ll";
    case QChar::Letter_Titlecase:
      return "Lt";
    case QChar::Letter_Modifier:
      return "Lm";
    case QChar::Letter_Other:
      return "Lo";
    case QChar::Punctuation_Connector:
      return "Pc";
    case QChar::Punctuation_Dash:
      return "Pd";
    case QChar::Punctuation_Open:
      return "Ps";
    case QChar::Punctuation_Close:
      return "Pe";
    case QChar::Punctuation_InitialQuote:
      return "Pi";
    case QChar::Punctuation_FinalQuote:
      return "Pf";
    case QChar::Punctuation_Other:
      return "Po";
    case QChar::Symbol_Math:
      return "Sm";
    case QChar::Symbol_Currency:
      return "Sc";
    case QChar::Symbol_Modifier:
      return "Sk";
    case QChar::Symbol_Other:
      return "So";
  }
  return "??";
}

// Our printable test follows Unicode 13.0 (Qt 5.15), while Debian's python3.11 carries
// Unicode 14.0: code points assigned only in 14.0 (and any whose category moved) would
// print differently for a reason that is no fault. The comparison therefore keeps only
// code points whose general category is the same in Qt and in Python's unicodedata.
std::vector<char32_t> AgreedCodePoints(const std::vector<char32_t>& candidates) {
  QList<QByteArray> lines;
  for (char32_t c : candidates)
    lines << "C " + QByteArray::number(static_cast<uint>(c)) + " " +
                 CategoryName(QChar::category(static_cast<uint>(c)));
  const QList<QByteArray> answers = AskPython(lines);
  std::vector<char32_t> agreed;
  for (int i = 0; i < answers.size() && i < static_cast<int>(candidates.size()); ++i)
    if (answers[i] == "1") agreed.push_back(candidates[static_cast<size_t>(i)]);
  return agreed;
}

std::vector<char32_t> CandidateCodePoints() {
  std::vector<char32_t> cps;
  auto range = [&](char32_t from, char32_t to) {
    for (char32_t c = from; c <= to; ++c) cps.push_back(c);
  };
  range(0x0, 0x3FF);        // ASCII, controls, U+007F, Latin-1 (no-break space, soft hyphen)
  range(0x400, 0x52F);      // Cyrillic
  range(0x1680, 0x16FF);    // Ogham space mark
  range(0x2000, 0x206F);    // spaces, zero-width characters, U+2028/U+2029, bidi controls
  range(0x3000, 0x3010);    // ideographic space
  range(0xD7F0, 0xD7FF);    // just below the surrogates
  range(0xE000, 0xE010);    // private use
  range(0xFDD0, 0xFDEF);    // noncharacters
  range(0xFEFF, 0xFEFF);    // byte-order mark
  range(0xFFF0, 0xFFFF);    // specials, unassigned
  range(0x10000, 0x1007F);  // Linear B
  range(0x1D173, 0x1D17A);  // musical format characters
  range(0x1F300, 0x1F64F);  // emoji
  range(0x1FA70, 0x1FAFF);  // symbols assigned across 13.0 and 14.0
  range(0x2FFF0, 0x30010);  // unassigned plane 2/3 boundary
  range(0xE0000, 0xE007F);  // tags (format)
  range(0xF0000, 0xF0010);  // supplementary private use
  range(0x10FFF0, 0x10FFFF);
  std::mt19937 rng(20240521);
  std::uniform_int_distribution<uint32_t> any(0x80, 0x10FFFF);
  for (int i = 0; i < 4000; ++i) {
    char32_t c = any(rng);
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // not encodable in UTF-8; see the bad-byte test
    cps.push_back(c);
  }
  return cps;
}

}  // namespace

TEST(Printed, StructureAndNumbers) {
  struct Case {
    Ordered value;
    std::string printed;
  };
  Ordered ordered = Ordered::object();
  ordered["z"] = "1";
  ordered["a"] = Ordered::array({"x", "", "y"});
  ordered["m"] = Ordered::object();
  const std::vector<Case> cases = {
      {Ordered::object(), "{}"},
      {Ordered::array(), "[]"},
      {ordered, "{'z': '1', 'a': ['x', '', 'y'], 'm': {}}"},
      {Ordered(0), "0"},
      {Ordered(-42), "-42"},
      {Ordered(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Ordered(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Ordered(""), "''"},
      {Ordered("it's"), "\"it's\""},
      {Ordered("say \"hi\""), "'say \"hi\"'"},
      {Ordered("it's \"both\""), "'it\\'s \"both\"'"},
      {Ordered("back\\slash"), "'back\\\\slash'"},
      {Ordered("a\nb\tc\rd"), "'a\\nb\\tc\\rd'"},
      {Ordered(std::string("\x00\x01\x1f\x7f", 4)), "'\\x00\\x01\\x1f\\x7f'"},
      {Ordered("Реле\u00a0x\u00ady\u2028"), "'Реле\\xa0x\\xady\\u2028'"},
      {Ordered("\U0001F600\U000E0001\U0010FFFF"), "'\U0001F600\\U000e0001\\U0010ffff'"},
      // A byte that is no UTF-8 reads as Python's surrogateescape does.
      {Ordered(std::string("a\xff\xed\xa0\x80", 5)), "'a\\udcff\\udced\\udca0\\udc80'"},
  };
  std::vector<Ordered> values;
  for (const Case& c : cases) {
    EXPECT_EQ(Printed(c.value), c.printed) << c.value.dump();
    values.push_back(c.value);
  }
  ExpectSameAsPython(values);
}

TEST(Printed, OtherScalarsPrintAsPython) {
  std::vector<Ordered> values = {Ordered(true), Ordered(false), Ordered(nullptr)};
  for (double d : {1.0, 150.0, 0.5, 0.0001, 1e-5, 1.5e-05, 1e16, 9999999999999998.0, 123456789012345.6, -0.0, 0.0, -2.5,
                   5e-324, 1.7976931348623157e308, 0.1, 1e22, 2.0 / 3.0})
    values.push_back(Ordered(d));
  EXPECT_EQ(Printed(Ordered(1.0)), "1.0");
  EXPECT_EQ(Printed(Ordered(1e16)), "1e+16");
  EXPECT_EQ(Printed(Ordered(1.5e-05)), "1.5e-05");
  EXPECT_EQ(Printed(Ordered(true)), "True");
  ExpectSameAsPython(values);
}

TEST(Printed, EveryAgreedCodePointAsPython) {
  const std::vector<char32_t> agreed = AgreedCodePoints(CandidateCodePoints());
  // Most candidates are assigned alike in both versions; a collapse here would mean the
  // comparison lost its footing, not that the printed text is right.
  ASSERT_GT(agreed.size(), 4000u);
  std::vector<Ordered> values;
  for (char32_t c : agreed) values.push_back(Ordered(Utf8(c)));
  // Mixed texts: the quote choice depends on the whole text, the escapes on each character.
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, agreed.size() - 1);
  const std::string specials[] = {"'", "\"", "\\", " ", "x"};
  for (int i = 0; i < 1500; ++i) {
    std::string text;
    const int len = static_cast<int>(rng() % 8);
    for (int k = 0; k < len; ++k) text += (rng() % 3 == 0) ? specials[rng() % 5] : Utf8(agreed[pick(rng)]);
    values.push_back(Ordered(text));
  }
  ExpectSameAsPython(values);
}

// Random records that mix every kind a project file or a download may bring (texts, whole
// and decimal numbers, true, false, null, lists of lists, maps): the printed text against
// Python's repr, and the upload's printed map text against Python's str() of the same value
// with the apostrophes swapped for double quotes.
TEST(Printed, RandomNestedRecordsOfEveryKindAsPython) {
  const std::vector<char32_t> agreed = AgreedCodePoints(CandidateCodePoints());
  std::mt19937_64 rng(99);
  auto text = [&]() {
    std::string t;
    for (int k = static_cast<int>(rng() % 6); k > 0; --k)
      t += rng() % 4 == 0 ? std::string(1, "'\"\\,:{}[] "[rng() % 10]) : Utf8(agreed[rng() % agreed.size()]);
    return t;
  };
  const double edges[] = {
      1e15, 1e16, 9999999999999998.0, 1e-4, 1e-5, 0.1, -0.0, 0.0, 5e-324, 1.7976931348623157e308, 123456789012345.6,
      2.5};
  const auto decimal = [&]() {
    if (rng() % 3 == 0) return edges[rng() % std::size(edges)];
    for (;;) {
      const std::uint64_t bits = rng();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (rng() % 2) d = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(rng() % 90) - 45);
      if (std::isfinite(d)) return d;
    }
  };
  const auto whole = [&]() -> Ordered {
    switch (rng() % 4) {
      case 0:
        return Ordered(std::numeric_limits<std::int64_t>::min());
      case 1:
        return Ordered(std::numeric_limits<std::uint64_t>::max());
      case 2:
        return Ordered(static_cast<std::int64_t>(rng()));
      default:
        return Ordered(static_cast<std::int64_t>(rng() % 4294967296ULL) - 2147483648LL);
    }
  };
  std::function<Ordered(int)> make = [&](int depth) -> Ordered {
    switch (rng() % (depth > 3 ? 5 : 7)) {
      case 0:
        return Ordered(text());
      case 1:
        return whole();
      case 2:
        return Ordered(decimal());
      case 3:
        return rng() % 3 == 0 ? Ordered(nullptr) : Ordered(rng() % 2 == 0);
      case 4:
        return Ordered(text());
      case 5: {
        Ordered list = Ordered::array();
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) list.push_back(make(depth + 1));
        return list;
      }
      default: {
        Ordered map = Ordered::object();
        for (int k = static_cast<int>(rng() % 5); k > 0; --k) map[text()] = make(depth + 1);
        return map;
      }
    }
  };
  std::vector<Ordered> values;
  for (int i = 0; i < 400; ++i) {
    Ordered map = Ordered::object();
    for (int k = static_cast<int>(rng() % 6); k > 0; --k) map[text()] = make(1);
    values.push_back(map);
  }
  // The plain kinds and lists of lists at the top of a field, as a parameter record holds them.
  values.push_back(Ordered::parse(R"({"on": {"SET": 12, "STATE": true, "MIN": [1, [2, [3, []]]], "MAX": null,
      "STEP": 1.5, "TYPE": false, "OPT": [{"it's": "say \"hi\""}, -0.0, 1e16, 1e15, 1e-05]}})"));
  ExpectSameAsPython(values);

  QList<QByteArray> lines;
  for (const Ordered& v : values) lines << "U " + QByteArray::fromStdString(v.dump(-1, ' ', true));
  const QList<QByteArray> answers = AskPython(lines);
  ASSERT_EQ(answers.size(), static_cast<int>(values.size()));
  int mismatches = 0;
  for (std::size_t i = 0; i < values.size() && mismatches < 10; ++i) {
    const QByteArray ours = upload_message::PrintedMapText(values[i]);
    const QByteArray python = QByteArray::fromHex(answers[static_cast<int>(i)]);
    if (ours == python) continue;
    ++mismatches;
    ADD_FAILURE() << "record " << values[i].dump(-1, ' ', true) << "\n ours:   " << ours.toStdString()
                  << "\n python: " << python.toStdString();
  }
}
