// The name cleaner: a table of cases, and random texts against Python's reading of the rule.

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "core/formats/replace.h"
#include "test_support.h"

// Holds Replace to fixed pairs of input and output, to properties that must survive joining and
// repeated cleaning, and to a small Python program run on generated texts. The random test keeps
// its texts twice, as JSON for the script's standard input and as a list for the C++ side, and
// matches results by index, so both must stay in the same order. The printer makes failure
// messages readable; it stands outside the unnamed namespace because GoogleTest looks it up in the
// namespace of QString.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

struct Case {
  const char* why;
  QString in;
  QString out;
};

TEST(Replace, Cases) {
  // Given by code point, since in the source they would be invisible or look like a plain blank.
  const QChar nbsp(0x00A0), numero(0x2116), ideographic(0x3000), nel(0x0085);
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"only separators and blanks", " ./,[]~!@#$%^&*()_-=+|\":;?><{}\n'  ", ""},
      {"full stop", "Кухня.Свет", "Кухня Свет"},
      {"solidus", "a/b", "a b"},
      {"dash between blanks", "Hall - 2", "Hall 2"},
      {"two adjacent separators", "a..b", "a b"},
      {"number in parentheses", "Lamp(3)", "Lamp 3"},
      {"long run of blanks", "a      b", "a b"},
      {"leading and trailing blanks", "   Room   ", "Room"},
      {"tab at the ends", "\tRoom\t", "Room"},
      {"tab inside stays", "a\tb", "a\tb"},
      {"no-break space at the ends", QString(nbsp) + "Room" + nbsp, "Room"},
      {"no-break space inside stays", QString("a") + nbsp + "b", QString("a") + nbsp + "b"},
      {"line feed between words", "a\nb", "a b"},
      {"carriage return inside stays", "a\rb", "a\rb"},
      {"carriage return at the end goes", "a\r", "a"},
      {"apostrophe and quotes", "Bob's \"den\"", "Bob s den"},
      {"braces and colon", "{k: v}", "k v"},
      {"letters, digits, numero sign, grave accent, reverse solidus", QString("Зал ") + numero + "5 `x\\y",
       QString("Зал ") + numero + "5 `x\\y"},
      {"ideographic space and next line trimmed", QString(ideographic) + "x" + nel, "x"},
      {"information separators trimmed", QString(QChar(0x1C)) + "x" + QChar(0x1F), "x"},
      {"tab next to blanks: only blanks collapse", "a \t b", "a \t b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Replace(c.in), c.out) << c.why;
}

TEST(Replace, CleanedNamesKeepPathsApart) {
  // A cleaned name never carries a separator, so a path of three splits into three.
  const QString path = Replace("Zone.1") + "." + Replace("Room/2") + "." + Replace("Lamp.{3}");
  // The joined text is "Zone 1.Room 2.Lamp 3": ".{" shrinks to one blank and the blank left by "}"
  // is trimmed, so the only dots are the two added here.
  EXPECT_EQ(path.split('.').size(), 3);
  // Cleaning twice changes nothing more.
  for (const char* s : {"a..b", " x - y ", "'q'"}) EXPECT_EQ(Replace(Replace(s)), Replace(s)) << s;
}

// Random texts over the separator set, blanks, other white space and letters, compared with
// Python's direct reading: replace, collapse pairs of blanks until none are left, strip.
TEST(Replace, AgreesWithPython) {
  // The code points added at the end are white space outside the separator set: kept inside a
  // text, trimmed at its ends. No character here needs a surrogate pair, so picking single QChars
  // cannot produce half a character, which JSON could not carry.
  const QString alphabet = QString::fromUtf8(" ./,[]~!@#$%^&*()_-=+|\":;?><{}\n'\t\rab Я№`\\") + QChar(0x0B) +
                           QChar(0x0C) + QChar(0x00A0) + QChar(0x2003) + QChar(0x3000) + QChar(0x0085) + QChar(0x1C);
  // A fixed seed gives the same texts on every run, so a reported index can be looked up again.
  QRandomGenerator random(20261221);
  QJsonArray inputs;
  QStringList texts;
  for (int i = 0; i < 400; ++i) {
    QString t;
    // The upper bound is exclusive: lengths run from 0 to 23, empty texts included.
    const int length = random.bounded(0, 24);
    for (int k = 0; k < length; ++k) t.append(alphabet.at(random.bounded(alphabet.size())));
    texts << t;
    inputs.append(t);
  }
  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  // In the raw string \n and \" reach Python as its own escapes. The while loop is needed because
  // one pass does not look again at what it wrote: four blanks become two, then one.
  script.write(R"PY(
import json, sys
SEP = "./,[]~!@#$%^&*()_-=+|\":;?><{}\n'"
def clean(s):
    for c in SEP:
        s = s.replace(c, " ")
    while "  " in s:
        s = s.replace("  ", " ")
    return s.strip()
data = json.loads(sys.stdin.read())
sys.stdout.write(json.dumps([clean(s) for s in data]))
)PY");
  // Closing flushes the text before Python reads it; the file itself stays until the object is
  // destroyed.
  script.close();
  const auto result = testing_support::Python(script.fileName(), {}, QJsonDocument(inputs).toJson());
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  const QJsonArray expected = QJsonDocument::fromJson(result.out).array();
  // Output that is not a JSON array parses to an empty one and stops here, before the loop indexes
  // into it.
  ASSERT_EQ(expected.size(), texts.size());
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(Replace(texts[i]), expected[i].toString()) << i;
}

}  // namespace
