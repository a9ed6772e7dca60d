// The speech-service payload: row keys, reading (malformed pieces skipped, values kept whole),
// the removed characters and building; every case also answered by an independent Python peer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/formats/speech_option.h"
#include "support/test_support.h"

namespace {

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Sends the whole batch in one run of the peer and returns its answers, which the callers match to
// their cases by index. A failing exit is recorded without stopping the test, because an ASSERT
// cannot be used in a function that returns a value.
QJsonArray Peer(const QJsonArray& requests) {
  const auto r = testing_support::Python(testing_support::SourcePath(QStringLiteral("tests/peers/option_peer.py")), {},
                                         QJsonDocument(requests).toJson(QJsonDocument::Compact));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QJsonDocument::fromJson(r.out).array();
}

constexpr int kLogin = 0, kPassword = 1, kId = 2;
// The numbered slots follow the three named rows, so slot 0 is row 3 and slot 50 is row 53, the
// last of 54.
int Slot(int n) { return 3 + n; }

}  // namespace

TEST(SpeechOption, RowKeysAreTheLabels) {
  const QStringList& keys = speech_option::RowKeys();
  // Stops here on a wrong size, since last() must not be called on an empty list.
  ASSERT_EQ(keys.size(), 54);
  EXPECT_EQ(keys.mid(0, 4), (QStringList{"Login", "Password", "ID", "0"}));
  EXPECT_EQ(keys.last(), "50");
  // Numeric keys are matched by value, not by spelling: "07" and " 7" both give row 3 + 7 = 10.
  // The named keys must match in case, and 51 and -1 lie outside the slots.
  struct Case {
    const char* key;
    std::optional<int> row;
  } cases[] = {{"Login", 0}, {"Password", 1}, {"ID", 2},  {"0", 3},      {"50", 53}, {"07", 10},
               {" 7", 10},   {"51", {}},      {"-1", {}}, {"login", {}}, {"", {}},   {"x", {}}};
  for (const Case& c : cases) EXPECT_EQ(speech_option::RowOfKey(QString::fromUtf8(c.key)), c.row) << c.key;
}

TEST(SpeechOption, ReadingFillsTheRowsAndSkipsOnlyTheMalformedPieces) {
  // The skipped numbers count pieces from 1: in "ID:17&Foo:x&3:y" the unknown key is piece 2.
  // Out-of-range numbers such as 60 and empty pieces are dropped without being reported. Only the
  // first colon separates key from value, so "ID::" yields ":", and a repeated key keeps its last
  // value.
  struct Case {
    const char* payload;
    std::vector<std::pair<int, const char*>> filled;
    QVector<int> skipped;
  } cases[] = {
      {"", {}, {}},
      {"Login:operator&7:hello", {{kLogin, "operator"}, {Slot(7), "hello"}}, {}},
      {"ID:17&Foo:x&3:y", {{kId, "17"}, {Slot(3), "y"}}, {2}},
      {"ID:17&nocolon&3:y", {{kId, "17"}, {Slot(3), "y"}}, {2}},
      {"60:x&2:y&-1:z", {{Slot(2), "y"}}, {}},
      {"Login:a&Login:b", {{kLogin, "b"}}, {}},
      {"&&Password: se:cret &&50:", {{kPassword, " se:cret "}}, {}},
      {"Login:&ID::", {{kId, ":"}}, {}},
      {"Password&Login:x", {{kLogin, "x"}}, {1}},
  };
  QJsonArray requests;
  for (const Case& c : cases) requests.append(QJsonObject{{"tts_read", QString::fromUtf8(c.payload)}});
  const QJsonArray answers = Peer(requests);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.payload);
    // Rows a case does not list must come back empty. A null QString equals an empty one, so this
    // also covers "Login:".
    QVector<QString> expected(54);
    for (const auto& [row, text] : c.filled) expected[row] = QString::fromUtf8(text);
    const speech_option::Read read = speech_option::ReadPayload(QString::fromUtf8(c.payload));
    EXPECT_EQ(read.values, expected);
    EXPECT_EQ(read.skipped, c.skipped);
    const QJsonObject peer = answers[i].toObject();
    QVector<QString> peerValues;
    for (const auto& v : peer["values"].toArray()) peerValues << v.toString();
    QVector<int> peerSkipped;
    for (const auto& v : peer["skipped"].toArray()) peerSkipped << v.toInt();
    EXPECT_EQ(peerValues, expected) << "peer";
    EXPECT_EQ(peerSkipped, c.skipped) << "peer";
  }
}

TEST(SpeechOption, BuildingKeepsRowOrderAndRemovesTheBreakingCharacters) {
  EXPECT_EQ(speech_option::Clean("a&b|c{d}e[f]g"), "abcdefg");
  EXPECT_EQ(speech_option::Clean(" ключ: 1 "), " ключ: 1 ");
  // A cell that is empty from the start is left out, but one that becomes empty through cleaning
  // keeps its key: "&&" gives "Login:". Cells may be listed in any order, as the payload follows
  // the rows.
  struct Case {
    std::vector<std::pair<int, const char*>> cells;
    const char* payload;
  } cases[] = {
      {{}, ""},
      {{{kLogin, "operator"}, {Slot(7), "hello"}}, "Login:operator&7:hello"},
      {{{Slot(50), "last"}, {kLogin, "first"}}, "Login:first&50:last"},
      {{{kLogin, "&&"}}, "Login:"},
      {{{kPassword, " p@ss:w|rd "}}, "Password: p@ss:wrd "},
      {{{kId, "a&b|c{d}e[f]g"}, {Slot(0), "ноль"}}, "ID:abcdefg&0:ноль"},
  };
  QJsonArray requests;
  std::vector<QVector<std::optional<QString>>> tables;
  for (const Case& c : cases) {
    QVector<std::optional<QString>> cells(54, QString());
    cells[5] = std::nullopt;  // a row whose cell is missing contributes nothing
    QJsonArray json;
    for (const auto& [row, text] : c.cells) cells[row] = QString::fromUtf8(text);
    // A missing cell travels as JSON null and an empty one as "", so the peer can tell them apart.
    for (const auto& cell : cells) json.append(cell ? QJsonValue(*cell) : QJsonValue());
    requests.append(QJsonObject{{"tts_build", json}});
    tables.push_back(cells);
  }
  const QJsonArray answers = Peer(requests);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].payload);
    EXPECT_EQ(speech_option::BuildPayload(tables[i]), QString::fromUtf8(cases[i].payload));
    EXPECT_EQ(answers[i].toString(), QString::fromUtf8(cases[i].payload)) << "peer";
  }
}

// The round trip holds only for values free of the removed characters, so these use just blanks,
// colons and Cyrillic.
TEST(SpeechOption, WhatIsBuiltReadsBackToTheSameValues) {
  QVector<std::optional<QString>> cells(54, QString());
  cells[kLogin] = QStringLiteral(" operator ");
  cells[kPassword] = QStringLiteral("pa:ss");
  cells[Slot(0)] = QStringLiteral("утро");
  cells[Slot(50)] = QStringLiteral("a::b");
  const speech_option::Read read = speech_option::ReadPayload(speech_option::BuildPayload(cells));
  for (int row = 0; row < 54; ++row) EXPECT_EQ(read.values[row], cells[row].value_or(QString())) << row;
  EXPECT_TRUE(read.skipped.isEmpty());
}
