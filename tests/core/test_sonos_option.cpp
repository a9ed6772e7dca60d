// The Sonos link list: reading, writing back, the scheme ring and the cleaning of typed
// links, with Python as the independent reader of the same random texts.

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/base/trace.h"
#include "core/formats/sonos_option.h"
#include "support/test_support.h"

// Checks how a stored option text becomes a fixed number of rows, how rows become text again, and
// how a typed link is cleaned. Tables pin the chosen cases; after them random texts go through
// both the C++ functions and a Python script, and the answers are compared by index, so requests
// and replies must agree in order and number. Reading and writing are mostly tested as a pair,
// since a save writes what was read. The printer is global so that GoogleTest finds it for
// QString.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using sonos::CleanLink;
using sonos::LinksOption;
using sonos::ReadLinks;

// Only the rows are passed on, so skipped entries are lost from the result. A text that ReadLinks
// refuses throws from here too.
QString RoundTrip(const QString& option) { return LinksOption(ReadLinks(option).rows); }

// Asks the peer one line per text; returns its answers in order.
QStringList AskPeer(char kind, const QStringList& texts) {
  // A request is the kind letter, a blank and the UTF-8 text in hex: kind C with "a/" is sent as
  // "C 612f". Hex keeps line feeds inside a text from breaking the one-line-per-text exchange.
  QByteArray input;
  for (const QString& t : texts) input += kind + QByteArray(" ") + t.toUtf8().toHex() + '\n';
  const auto r = testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/sonos_links_peer.py")),
                                         {}, input);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  QStringList answers;
  // A lone "-" is passed through as the sign of a refusal. Other answers carry one leading
  // character before the hex, so even an empty answer is not an empty line and is not dropped with
  // the blank one at the end of the output.
  for (const QByteArray& line : r.out.split('\n'))
    if (!line.isEmpty())
      answers << (line == "-" ? QStringLiteral("-") : QString::fromUtf8(QByteArray::fromHex(line.mid(1))));
  return answers;
}

// Random texts built from the characters and fragments the rules care about.
QStringList RandomTexts(quint32 seed, int count, const QStringList& alphabet) {
  // The seed comes from the caller and is fixed there, so a failing text turns up again on the
  // next run.
  QRandomGenerator random(seed);
  QStringList texts;
  for (int n = 0; n < count; ++n) {
    QString t;
    const int length = random.bounded(0, 24);
    // Picks whole strings, so a scheme or a surrogate pair goes in undivided, and a piece listed
    // twice is drawn twice as often. The length counts pieces, 0 to 23, not characters.
    for (int i = 0; i < length; ++i) t += alphabet[random.bounded(alphabet.size())];
    texts << t;
  }
  return texts;
}

}  // namespace

TEST(SonosOption, ReadsRowsFromTheStoredList) {
  struct Case {
    const char* option;
    int row;  // 1-based row checked
    const char* scheme;
    const char* link;
  } cases[] = {
      {"son|", 1, "x-rincon-mp3radio://", ""},
      {"son|", 10, "x-rincon-mp3radio://", ""},
      {"son|x-sonosapi-radio://a/b", 1, "x-sonosapi-radio://", "a/b"},
      {"son|x-sonosapi-radio://a/b,hls-radio://c", 2, "hls-radio://", "c"},
      {"son|own-scheme://radio", 1, "own-scheme://", "radio"},  // not in the ring: kept
      {"son|a//b//c", 1, "a//", "b"},                           // text after a second "//" is not shown
      {"son|a///b", 1, "a//", "/b"},
      {"son|x-sonos-http://x|more|x-sonos-http://y", 1, "x-sonos-http://", "x"},
      {"son|x-sonos-http://x|x-sonos-http://y", 2, "x-rincon-mp3radio://", ""},  // the payload ends at "|"
      {"son|scheme-only//", 1, "scheme-only//", ""},
      {"speed|hls-radio://z", 1, "hls-radio://", "z"},  // the kind word is not looked at
      {"son|Радио://Маяк", 1, "Радио://", "Маяк"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const sonos::Links links = ReadLinks(QString::fromUtf8(c.option));
    // The number of rows does not depend on the number of entries; rows without one hold the
    // default scheme and an empty link.
    ASSERT_EQ(links.rows.size(), sonos::kRows);
    EXPECT_EQ(links.rows[c.row - 1].scheme, QString::fromUtf8(c.scheme));
    // The first "//" ends the scheme: "a///b" splits into "a//" and "/b".
    EXPECT_EQ(links.rows[c.row - 1].link, QString::fromUtf8(c.link));
    // Nothing at all after the bar is an empty list, not a malformed entry, so "son|" reports
    // nothing either.
    EXPECT_TRUE(links.skipped.isEmpty());
  }
}

TEST(SonosOption, AnEntryWithoutSeparatorIsSkippedAndTheOthersStillLoad) {
  // Split at the commas this is four entries: "broken", the link, an empty one and "also bad".
  // Three lack "//", the empty one included.
  const sonos::Links links = ReadLinks(QStringLiteral("son|broken,x-file-cifs://srv/share,,also bad"));
  EXPECT_EQ(links.rows[0].scheme, sonos::DefaultScheme());
  EXPECT_EQ(links.rows[0].link, "");
  // A skipped entry still uses up its row: the link stays second and the row before it keeps the
  // defaults.
  EXPECT_EQ(links.rows[1].scheme, "x-file-cifs://");
  EXPECT_EQ(links.rows[1].link, "srv/share");
  ASSERT_EQ(links.skipped.size(), 3);
  EXPECT_TRUE(links.skipped[0].contains("broken"));
  EXPECT_TRUE(links.skipped[2].contains("also bad"));
  // Writing closes the gap, so on the next read this link is in the first row.
  EXPECT_EQ(LinksOption(links.rows), "son|x-file-cifs://srv/share");
}

TEST(SonosOption, ATextWithoutBarIsRefused) {
  // The last text holds a usable link, yet without the bar it is refused as a whole and not read
  // as an empty list.
  for (const char* option : {"", "son", "x-sonos-http://a"}) {
    SCOPED_TRACE(option);
    EXPECT_THROW(ReadLinks(QString::fromUtf8(option)), Error);
  }
}

// Stored strings in, what a save after drawing them writes out, byte for byte.
TEST(SonosOption, StoredListsWriteBackAsDrawn) {
  QStringList eleven;
  // One entry more than there are rows; the eleventh is expected to be gone after a save.
  for (int i = 1; i <= 11; ++i) eleven << QStringLiteral("x-sonos-http://s%1").arg(i);
  struct Case {
    QString in, out;
  } cases[] = {
      {"son|", "son|"},
      {"son|x-rincon-mp3radio://radio.example/stream.mp3,x-sonosapi-stream://s1234",
       "son|x-rincon-mp3radio://radio.example/stream.mp3,x-sonosapi-stream://s1234"},
      {"son|own://a", "son|own://a"},
      {"son|a//b//c", "son|a//b"},
      {"son|a///b", "son|a///b"},
      {"son|junk,x-sonos-http://a", "son|x-sonos-http://a"},
      {"son|,,hls-radio://h,", "son|hls-radio://h"},
      {"son|scheme-only//,x-file-cifs://f", "son|x-file-cifs://f"},
      {"son|x-sonos-http://x|tail", "son|x-sonos-http://x"},
      {"son|" + eleven.join(','), "son|" + eleven.mid(0, 10).join(',')},
      {"son|Радио://Маяк 24", "son|Радио://Маяк 24"},  // stored links are not cleaned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(RoundTrip(c.in), c.out);
    // What was written must read back to itself: "a//b//c" shrinks to "a//b" once, and further
    // saves leave it alone.
    EXPECT_EQ(RoundTrip(c.out), c.out);
  }
}

TEST(SonosOption, WritingLeavesRowsWithoutLinkOutAndPacksTheRest) {
  // The state of an empty list: default schemes throughout and no links.
  QVector<sonos::Entry> rows(sonos::kRows, sonos::Entry{sonos::DefaultScheme(), QString()});
  EXPECT_EQ(LinksOption(rows), "son|");
  rows[1] = {QStringLiteral("hls-radio://"), QStringLiteral("two")};
  rows[4] = {QStringLiteral("x-file-cifs://"), QStringLiteral("five")};
  rows[6] = {QStringLiteral("x-sonos-spotify://"), QString()};  // a scheme alone is not an entry
  // Rows two and five become entries one and two; the order is kept, the positions are not.
  EXPECT_EQ(LinksOption(rows), "son|hls-radio://two,x-file-cifs://five");
}

TEST(SonosOption, TheSchemeRingVisitsAllSevenAndReturns) {
  const QMap<QString, QString> cycle = sonos::SchemeCycle();
  const QStringList order = {"x-rincon-mp3radio://", "x-sonosapi-radio://", "x-sonosapi-stream://", "hls-radio://",
                             "x-file-cifs://",       "x-sonos-spotify://",  "x-sonos-http://"};
  QString scheme = sonos::DefaultScheme();
  for (int n = 1; n <= 7; ++n) {
    scheme = sonos::NextScheme(cycle, scheme);
    EXPECT_EQ(scheme, order[n % 7]);
  }
  for (const char* unknown : {"own://", "TYPE", "", "x-rincon-mp3radio:/"})
    EXPECT_EQ(sonos::NextScheme(cycle, QString::fromUtf8(unknown)), sonos::DefaultScheme()) << unknown;
}

// What remains is the text after the last "//", without the forbidden characters, repeated until
// no "//" is left: "host/ /path:80" becomes "host//path80", then "path80". Pairs of slashes count
// from the left, which is why "a///b" gives "/b" and not "b".
TEST(SonosOption, TypedLinksAreCleaned) {
  struct Case {
    const char* typed;
    const char* cleaned;
  } cases[] = {
      {"x-rincon-mp3radio://abc/def", "abc/def"},
      {"a//b//c", "c"},
      {"abc:8000/x", "abc8000/x"},
      {"[x], {y} | z", "xyz"},
      {"line\nbreak\r\nand\ttab", "linebreakandtab"},
      {"ends with//", ""},
      {":{}[]| ,\t", ""},
      {"radio.example/a/ /b", "b"},  // the removal joins "/ /" into "//": cut again
      {"x-sonos-http://host/ /path:80", "path80"},
      {"a///b", "/b"},
      {"Радио Маяк", "РадиоМаяк"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString cleaned = CleanLink(QString::fromUtf8(c.typed));
    EXPECT_EQ(cleaned, QString::fromUtf8(c.cleaned));
    // A cleaned link must pass through unchanged, so cleaning it again does no harm.
    EXPECT_EQ(CleanLink(cleaned), cleaned);
  }
}

TEST(SonosOption, CleaningAgreesWithPythonOnRandomTexts) {
  // Slashes and blanks together matter most: removing a blank between two slashes makes a new
  // "//". The single slash is listed twice to make that more frequent.
  const QStringList alphabet = {"/",      "/",  "//", ":",  "{", "}", "[", "]", "|", ",",
                                " ",      "\t", "\n", "\r", "a", "b", "Ж", "7", ".", "x-sonos-http://",
                                "\u00e9", "🎵"};
  const QStringList texts = RandomTexts(20240611u, 600, alphabet);
  const QStringList python = AskPeer('C', texts);
  // Stops here if an answer was lost, before the loop indexes by position.
  ASSERT_EQ(python.size(), texts.size());
  static const QString removed = QStringLiteral(":{}[]|\n\r\t ,");
  for (int i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].toStdString());
    const QString ours = CleanLink(texts[i]);
    EXPECT_EQ(ours, python[i]);
    // Checked apart from Python, so that a mistake shared by both sides still shows. In a stored
    // list, a second "//" would cut the link on reading, a comma would split the entry and a bar
    // would end the list.
    EXPECT_FALSE(ours.contains(QStringLiteral("//")));
    for (const QChar c : removed) EXPECT_FALSE(ours.contains(c));
  }
}

TEST(SonosOption, ReadingBackAgreesWithPythonOnRandomLists) {
  const QStringList alphabet = {"son|",         "|", ",", ",", "//", "/", ":", "x-sonos-http://",
                                "hls-radio://", "a", "b", "Ж", " "};
  QStringList texts = RandomTexts(77u, 600, alphabet);
  // Few random texts would begin with "son|" by chance, so those whose length divides by three get
  // it in front; an empty text becomes "son|". This comes before AskPeer, so both sides read the
  // same text.
  for (QString& t : texts)
    if (t.size() % 3 == 0) t.prepend(QStringLiteral("son|"));
  const QStringList python = AskPeer('R', texts);
  ASSERT_EQ(python.size(), texts.size());
  for (int i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].toStdString());
    // Where Python refuses a text, ReadLinks must throw as well; there is then no round trip to
    // compare.
    if (python[i] == "-") {
      EXPECT_THROW(ReadLinks(texts[i]), Error);
      continue;
    }
    EXPECT_EQ(RoundTrip(texts[i]), python[i]);
  }
}
