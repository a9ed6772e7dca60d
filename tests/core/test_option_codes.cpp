// Option strings of the climate modes, fan speeds and network addresses, and the cell rules of
// codes, IPv4 and MAC addresses, the rules also against an independent Python peer.

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/address_option.h"
#include "core/formats/code_option.h"
#include "support/test_support.h"

using formats::CodeNames;

// Kept outside the unnamed namespace: GoogleTest finds it through argument-dependent lookup, which
// searches the global namespace of QString but not an unnamed one inside it.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Fills the list with empty texts up to six rows, so a case names only the rows up to its last
// value. A longer list isn't cut.
QStringList Six(std::initializer_list<const char*> values) {
  QStringList list;
  for (const char* v : values) list << QString::fromUtf8(v);
  while (list.size() < 6) list << QString();
  return list;
}

}  // namespace

// Values come back by row, whatever their order in the text, and exactly as typed, even if they
// aren't valid codes. In auto=1=9 the value ends at the second equals sign, and of two entries for
// one name the later wins.
TEST(CodeOption, ReadsTheSixValuesOfAPayload) {
  struct Case {
    const CodeNames& names;
    const char* option;
    QStringList values;  // row order
    // Counts known names that lack an equals sign. Unknown names and empty items are ignored
    // without being counted.
    int skipped;
  };
  // The mode rows run auto, cool, heat, dry, eco, fan_only, and the speed rows auto, low, medium,
  // high, quiet, turbo. The order in the option text differs for modes.
  const CodeNames& m = formats::ModeNames();
  const CodeNames& s = formats::SpeedNames();
  const Case cases[] = {
      {m, "mode|", Six({}), 0},
      {m, "mode|auto=0,cool=3,fan_only=9,heat=1,eco=2,dry=14", Six({"0", "3", "1", "14", "2", "9"}), 0},
      {m, "mode|auto=5,other=3,cool=7", Six({"5", "7"}), 0},
      {m, "mode|fan_only=2", Six({"", "", "", "", "", "2"}), 0},
      {m, "mode|auto=1=9", Six({"1"}), 0},
      {m, "mode|auto=1|cool=2", Six({"1"}), 0},
      {m, "mode|auto=1,auto=4", Six({"4"}), 0},
      {m, "mode|Auto=1, cool=2,,fan=3", Six({}), 0},  // exact names only
      {m, "mode|auto= 7,cool=+8,heat=", Six({" 7", "+8"}), 0},
      // A known name without "=" is skipped; the items after it still load.
      {m, "mode|cool=3,auto", Six({"", "3"}), 1},
      {m, "mode|auto,heat=4,dry", Six({"", "", "4"}), 2},
      {m, "|auto=1", Six({"1"}), 0},
      {s, "speed|auto=0,low=1,medium=2,high=3", Six({"0", "1", "2", "3"}), 0},
      {s, "speed|turbo=5,quiet=4,fan_only=1", Six({"", "", "", "", "4", "5"}), 0},
      {s, "speed|", Six({}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const formats::CodesRead read = formats::ReadCodes(c.names, QString::fromUtf8(c.option));
    EXPECT_EQ(read.values, c.values);
    EXPECT_EQ(read.skipped.size(), c.skipped);
  }
  // Only the bar is required: the text before it isn't compared with the name list, as the case
  // with nothing before the bar shows.
  for (const char* option : {"", "mode", "auto=1,cool=2"}) {
    EXPECT_THROW(formats::ReadCodes(m, QString::fromUtf8(option)), Error) << option;
  }
}

// Mode entries are written in the order auto, cool, fan_only, heat, eco, dry and not by row. Rows
// holding 0, empty, 1, empty, empty, 3 thus give auto=0,fan_only=3,heat=1. An empty row writes no
// entry, and spaces, signs and leading zeros stay.
TEST(CodeOption, WritesTheEntriesInTheStoredOrderAsTyped) {
  struct Case {
    const CodeNames& names;
    QStringList values;  // row order
    const char* option;
  };
  const CodeNames& m = formats::ModeNames();
  const CodeNames& s = formats::SpeedNames();
  const Case cases[] = {
      {m, Six({"0", "", "1", "", "", "3"}), "mode|auto=0,fan_only=3,heat=1"},
      {m, Six({"0", "3", "1", "14", "2", "9"}), "mode|auto=0,cool=3,fan_only=9,heat=1,eco=2,dry=14"},
      {m, Six({"", "", "", "5"}), "mode|dry=5"},
      {m, Six({" 7", "+8", "007"}), "mode|auto= 7,cool=+8,heat=007"},
      {m, Six({}), "mode|"},
      {s, Six({"0", "", "2", "", "", "5"}), "speed|auto=0,medium=2,turbo=5"},
      {s, Six({"1", "", "", "", "", "2"}), "speed|auto=1,turbo=2"},
      {s, Six({}), "speed|"},
  };
  for (const Case& c : cases) EXPECT_EQ(formats::WriteCodes(c.names, c.values), c.option);

  // The library's own lists come out byte for byte as they went in.
  for (const auto& [names, option] :
       {std::pair<const CodeNames&, const char*>{m, "mode|auto=0,cool=3,fan_only=9,heat=1,eco=2,dry=14"},
        {s, "speed|auto=0,low=1,medium=2,high=3"}}) {
    // This holds for lists already in the stored order with known names used once. A repeated name
    // would not survive: auto=1,auto=4 reads as 4 and is written as auto=4.
    EXPECT_EQ(formats::WriteCodes(names, formats::ReadCodes(names, option).values), option);
  }
}

// Returns the index of the first row that isn't a whole number from 0 to 255 or repeats an earlier
// code, and -1 if there is none. Empty rows are passed over and don't count as equal to each
// other, but a single space is a bad code.
TEST(CodeOption, TheCloseCheckFindsTheFirstBadRow) {
  struct Case {
    QStringList texts;
    int bad;
  };
  // Spaces around a number and a sign are accepted, so -0 is valid yet clashes with 0. The
  // twenty-digit number must be refused and not wrap round into the range.
  const Case cases[] = {
      {Six({"0", "255"}), -1},
      {Six({}), -1},
      {Six({"", " 7", "+8", "-0"}), -1},
      {Six({"256"}), 0},
      {Six({"", "-1"}), 1},
      {Six({"", "1.5"}), 1},
      {Six({"", "12a"}), 1},
      {Six({"", "abc"}), 1},
      {Six({"", " "}), 1},
      {Six({"ошибка"}), 0},
      {Six({"99999999999999999999"}), 0},
      {Six({"7", "", "", "7"}), 3},   // the lower of two equal codes
      {Six({"7", "", "", "07"}), 3},  // numbers are compared, not texts
      {Six({"5", "+5"}), 1},
      {Six({"-0", "0"}), 1},
      {Six({"1", "x", "", "", "y"}), 1},  // only the first failure
  };
  for (const Case& c : cases) EXPECT_EQ(formats::FirstBadCode(c.texts), c.bad) << c.texts.join('|').toStdString();
}

TEST(AddressOption, DeviceAndMacAddressCells) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case ips[] = {
      {"192.168.1.20", true}, {"192.168.001.020", true}, {"1.0.0.255", true}, {"255.255.255.255", true},
      {" 10.+0. 0 .1", true}, {"0.1.2.3", false},        {"10.0.0.0", false}, {"10.256.0.1", false},
      {"10.0.0.1.5", false},  {"10.0.0.1.x", false},     {"10.0.1", false},   {"a.b.c.d", false},
      {"10.0.0.x", false},    {"10..0.1", false},        {"", false},         {"10.-1.0.1", false},
  };
  for (const Case& c : ips) EXPECT_EQ(formats::IsDeviceAddress(QString::fromUtf8(c.text)), c.ok) << c.text;
  // Stricter than the IPv4 rule: exactly six pairs of hex digits in either case, joined by colons,
  // with no spaces or signs.
  const Case macs[] = {
      {"AA:bb:0c:1d:2e:3f", true},   {"00:00:00:00:00:00", true},   {"aa:bb:cc:dd:ee", false},
      {"aa:bb:cc:dd:ee:fff", false}, {"aa:bb:cc:dd:ee:gg", false},  {"aa:bb:cc:dd:ee:", false},
      {"aa-bb-cc-dd-ee-ff", false},  {" a:bb:cc:dd:ee:ff", false},  {"+a:bb:cc:dd:ee:ff", false},
      {"0x:bb:cc:dd:ee:ff", false},  {"aa:bb:cc:dd:ee:ff:", false}, {"", false},
  };
  for (const Case& c : macs) EXPECT_EQ(formats::IsMacAddress(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(AddressOption, ReadsAndWritesTheAddressPayload) {
  struct Read {
    const char* option;
    const char* ip;
    const char* mac;
  };
  // Reading splits and doesn't validate, so a,b,c gives a and b and drops the third part. The text
  // is cut at a second bar first, then at the commas. A MAC is read under the kind ip too.
  const Read reads[] = {
      {"ip|", "", ""},
      {"ipm|,", "", ""},
      {"ipm|", "", ""},
      {"ip|10.0.0.7", "10.0.0.7", ""},
      {"ip|10.0.0.7,aa:bb:cc:dd:ee:ff", "10.0.0.7", "aa:bb:cc:dd:ee:ff"},
      {"ipm|10.0.0.1", "10.0.0.1", ""},
      {"ipm|1.2.3.4,aa|x,y", "1.2.3.4", "aa"},
      {"ipm|a,b,c", "a", "b"},
  };
  for (const Read& r : reads) {
    const formats::Addresses a = formats::ReadAddresses(QString::fromUtf8(r.option));
    EXPECT_EQ(a.ip, r.ip) << r.option;
    EXPECT_EQ(a.mac, r.mac) << r.option;
  }
  EXPECT_THROW(formats::ReadAddresses(QStringLiteral("10.0.0.1")), Error);

  struct Write {
    const char* kind;
    const char* ip;
    const char* mac;
    const char* option;
  };
  // The kind decides the layout: ip drops the MAC, so one read from an ip option is lost when
  // written back, while ipm keeps its comma even with both parts empty. Addresses are written as
  // given, without shortening 001 to 1.
  const Write writes[] = {
      {"ip", "10.0.0.7", "aa:bb:cc:dd:ee:ff", "ip|10.0.0.7"},
      {"ip", "", "", "ip|"},
      {"ipm", "", "", "ipm|,"},
      {"ipm", "1.2.3.4", "", "ipm|1.2.3.4,"},
      {"ipm", "192.168.001.020", "AA:bb:0c:1d:2e:3f", "ipm|192.168.001.020,AA:bb:0c:1d:2e:3f"},
  };
  for (const Write& w : writes)
    EXPECT_EQ(formats::WriteAddresses(QString::fromLatin1(w.kind), {QString::fromUtf8(w.ip), QString::fromUtf8(w.mac)}),
              w.option);
}

// The parts come back as plain numbers, so 010 becomes 10, and an unreadable address gives an
// empty list. A last part of 0 is accepted here, though IsDeviceAddress refuses it.
TEST(AddressOption, TheScanReadsItsOwnAddressWithTheSameParse) {
  EXPECT_EQ(formats::AddressParts(QStringLiteral("192.168.1.20")), QStringList({"192", "168", "1", "20"}));
  EXPECT_EQ(formats::AddressParts(QStringLiteral("127.0.0.1")), QStringList({"127", "0", "0", "1"}));
  EXPECT_EQ(formats::AddressParts(QStringLiteral("010.0.0.0")), QStringList({"10", "0", "0", "0"}));
  for (const char* bad : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "fe80::1", "a.b.c.d"})
    EXPECT_TRUE(formats::AddressParts(QString::fromLatin1(bad)).isEmpty()) << bad;
}

// The same random texts through our rules and through Python's ipaddress and re.
TEST(AddressOption, RulesAgreeWithPythonOnRandomTexts) {
  // A new seed for each run widens the coverage over time; the trace prints it with a failure so
  // that the same texts can be made again.
  const quint32 seed = QRandomGenerator::global()->generate();
  SCOPED_TRACE(seed);
  QRandomGenerator rng(seed);
  auto pick = [&rng](const QString& alphabet) { return alphabet[rng.bounded(alphabet.size())]; };
  // Makes a mostly valid number with occasional flaws, for instance a space, a plus and a leading
  // zero before the digits. One number in six is drawn from 0 to 999, the others from 0 to 255.
  auto number = [&rng, &pick]() {
    QString n;
    if (rng.bounded(12) == 0) n += pick(QStringLiteral(" \t"));
    if (rng.bounded(12) == 0) n += pick(QStringLiteral("+-"));
    if (rng.bounded(8) == 0) n += QLatin1Char('0');
    n += QString::number(rng.bounded(rng.bounded(6) == 0 ? 1000 : 256));
    // A dot added here also gives a dotted address an extra part.
    if (rng.bounded(16) == 0) n += pick(QStringLiteral(" xa."));
    return n;
  };
  auto hex = [&rng, &pick]() {
    QString h;
    // One group in twenty gets a length from 0 to 3, which may still be 2; the others have two
    // characters.
    const int length = rng.bounded(20) == 0 ? rng.bounded(4) : 2;
    for (int i = 0; i < length; ++i)
      h += pick(rng.bounded(30) == 0 ? QStringLiteral("gG +x") : QStringLiteral("0123456789abcdefABCDEF"));
    return h;
  };
  QStringList texts;
  // The four shapes take turns, so each gets 375 of the 1500 texts.
  for (int i = 0; i < 1500; ++i) {
    QStringList parts;
    switch (i % 4) {
      case 0: {  // dotted numbers, now and then a part too many or too few
        const int count = rng.bounded(8) == 0 ? 3 + rng.bounded(3) : 4;
        for (int p = 0; p < count; ++p) parts << number();
        texts << parts.join(QLatin1Char('.'));
        break;
      }
      case 1: {
        const int count = rng.bounded(8) == 0 ? 5 + rng.bounded(3) : 6;
        for (int p = 0; p < count; ++p) parts << hex();
        texts << parts.join(rng.bounded(12) == 0 ? QLatin1Char('-') : QLatin1Char(':'));
        break;
      }
      case 2:
        texts << number();
        break;
      default: {  // anything of the characters these rules look at
        QString t;
        const int length = rng.bounded(16);
        for (int c = 0; c < length; ++c) t += pick(QStringLiteral("0123456789.:+- \tabfAFgx"));
        texts << t;
      }
    }
  }
  // A JSON array carries tabs, spaces and empty texts unchanged, and its order ties each verdict
  // in the report to its text.
  Ordered input = Ordered::array();
  for (const QString& t : texts) input.push_back(S(t));
  const auto r =
      testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/address_rules_peer.py")), {},
                              QByteArray::fromStdString(input.dump()));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const Ordered report = Ordered::parse(r.out.toStdString());
  int accepted[3] = {0, 0, 0};
  for (int i = 0; i < texts.size(); ++i) {
    // Each text goes through all three rules and not just the one it was shaped for, so plain
    // numbers also test the address rules.
    const bool ours[3] = {formats::IsDeviceAddress(texts[i]), formats::IsMacAddress(texts[i]),
                          formats::IsCode(texts[i])};
    const char* keys[3] = {"ipv4", "mac", "code"};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(ours[k], report[keys[k]][static_cast<size_t>(i)].get<bool>())
          << keys[k] << " of \"" << texts[i].toStdString() << '"';
      accepted[k] += ours[k];
    }
  }
  // Both verdicts occur often enough for the comparison to mean something.
  for (int k = 0; k < 3; ++k) {
    // Guards against a generator whose texts nearly all pass or nearly all fail. With 375 texts
    // shaped for each rule, more than 100 must be accepted, and fewer than 1400 of the 1500.
    EXPECT_GT(accepted[k], 100);
    EXPECT_LT(accepted[k], texts.size() - 100);
  }
}
