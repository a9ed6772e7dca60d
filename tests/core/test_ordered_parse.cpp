// JSON texts read into ordered records, beside Python's json reading the same texts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/base/trace.h"
#include "core/formats/json_text.h"
#include "core/model/ordered_parse.h"
#include "support/test_support.h"

namespace {

const QString kPeer = QStringLiteral("tests/peers/project_file_peer.py");

// Python's json.dumps(json.loads(text), ensure_ascii=False).
std::string PythonRewrite(const std::string& text) {
  const auto r = testing_support::Python(testing_support::SourcePath(kPeer), {QStringLiteral("dumps")},
                                         QByteArray::fromStdString(text));
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  return r.out.toStdString();
}

std::string Ours(const std::string& text) { return JsonText(ordered_parse::Parse(text.data(), text.size())); }

std::string ManyKeys() {
  // Five thousand keys, every seventh met again later with a new value.
  std::string text = "{";
  for (int i = 0; i < 5000; ++i)
    text += "\"k" + std::to_string(i * 7919 % 5000) + "\": \"" + std::to_string(i) + "\", ";
  for (int i = 0; i < 5000; i += 7) text += "\"k" + std::to_string(i) + "\": \"again " + std::to_string(i) + "\", ";
  return text + "\"end\": \"\"}";
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"d" + std::to_string(i) + "\": ";
  text += "\"bottom\"";
  return text + std::string(static_cast<size_t>(depth), '}');
}

// A project-shaped tree: 3 zones of 48 rooms of 12 devices. Zone, room and device keys repeat
// with maps and texts in either order, so that a later value replaces a map or a text.
std::string LargeTree() {
  std::string text = "{";
  for (int z = 0; z < 3; ++z) {
    text += "\"Зона " + std::to_string(z) + "\": {";
    for (int r = 0; r < 48; ++r) {
      text += "\"room" + std::to_string(r) + "\": {";
      for (int d = 0; d < 12; ++d) {
        text += "\"dev" + std::to_string(d) + "\": {\"CODE\": \"light\", \"INST\": {\"on\": {\"SET\": \"1/" +
                std::to_string(r) + "/" + std::to_string(d) + "\", \"OPT\": \"Свет \\\"" + std::string(40, 'x') +
                "\\\"\"}, \"level\": {\"MIN\": \"0\", \"MAX\": \"100\"}}}, ";
      }
      text += "\"list\": [1, {\"a\": \"b\"}, [2, 3]]}, ";
    }
    text += "\"room3\": \"replaced by a text\", \"room7\": {\"again\": {\"CODE\": \"x\", \"INST\": {}}}, ";
    text += "\"late\": \"text first\", \"late\": {\"then\": {}}}, ";
  }
  // A zone met again: the rooms of its first value go with it.
  text += "\"Зона 1\": {\"only\": {\"one\": {}}}, ";
  // Keys with escapes, zones and rooms that are not maps, an empty zone.
  text +=
      "\"\\u0417\\\"q\\\"\": {\"r\\tx\": {\"a\": \"b\"}, \"n\": -1.5e3, \"t\": true, \"s\": \"\\u00e9\", \"l\": []}, ";
  text += "\"empty\": {}, \"list\": [{\"a\": {}}, 2], \"number\": 7, \"null\": null, ";
  return text + "\"end\": [[1], [2]]}";
}

}  // namespace

TEST(OrderedParse, SameRecordsAsPythonJson) {
  const std::vector<std::string> texts = {
      // A key met again keeps its first position and takes the last value, whole maps included.
      R"({"b": "1", "a": "2", "b": "3"})",
      R"({"z": {"x": "1", "x": "2"}, "y": [], "z": {"w": "2"}})",
      R"({"t": "line\nbreak \"q\" \\ \/ \u00e9 \ud83d\ude00 \u0001 \t \b\f\r"})",
      "{\"Комната\": \"Свет в зале\", \"emoji\": \"😀\", \"\": \"\"}",
      " \r\n\t{ \"a\" : [ 1 , -2 , true , false , null ] , \"b\" : { } } \n",
      R"([0, 1.5, -0.0, 1e+16, 123456789012, -9223372036854775808, 18446744073709551615])",
      "{}",
      "[]",
      "\"just a text\"",
      ManyKeys(),
      Nested(200),
      LargeTree(),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    EXPECT_EQ(Ours(text), PythonRewrite(text));
  }
}

// Texts the records' former parser refused are refused still.
TEST(OrderedParse, RefusesWhatIsNotUtf8Json) {
  const std::vector<std::string> texts = {
      "",
      "   ",
      "{",
      R"({"a": "1",})",
      R"({"a" "1"})",
      R"({"a": "1"} x)",
      R"([1 2])",
      R"({"a": 01})",
      R"({"a": "\ud800"})",
      R"({"a": "\x"})",
      "{\"a\": \"\xff\"}",
      "{\"a\": \"\xc0\xaf\"}",
      "{\"a\": \"\xed\xa0\x80\"}",
      "{\"a\": \"a\x01b\"}",
      "{\"a\": NaN}",
      "{'a': '1'}",
      "[1e400]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(QByteArray::fromStdString(text).toHex().toStdString());
    EXPECT_THROW(ordered_parse::Parse(text.data(), text.size()), Error);
    EXPECT_THROW(Ordered::parse(text), Ordered::exception);
  }
}

// Numbers the records hold exactly (or as Python reads them: 1e-400 is 0.0) and a leading
// byte-order mark are read as the records' own parser reads them; an integer past 64 bits,
// which it could only round, is refused, naming it.
TEST(OrderedParse, NumbersAtTheEdgesAndByteOrderMark) {
  for (const std::string text :
       {"[18446744073709551615, -9223372036854775808]", "[-1e300, 1e-400]", "\xEF\xBB\xBF{\"a\": \"b\"}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ordered_parse::Parse(text.data(), text.size()), Ordered::parse(text));
  }
  for (const std::string text : {"[123456789012345678901234567890]", "{\"a\": [1, 18446744073709551616]}"}) {
    SCOPED_TRACE(text);
    try {
      ordered_parse::Parse(text.data(), text.size());
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("is past 64 bits"), std::string::npos) << e.what();
    }
  }
}

// A text inside a larger buffer is read in place and only up to its end.
TEST(OrderedParse, PieceOfALargerBufferReadInPlace) {
  const std::string piece = R"({"Zone1": {"Комната": {"Лампа": {"CODE": "light", "INST": {}}}}})";
  std::string buffer = piece + "{FILE_VER3}" + std::string(100, '}');
  const Ordered inPlace = ordered_parse::Parse(buffer.data(), piece.size(), buffer.size());
  buffer.resize(piece.size());
  EXPECT_EQ(inPlace, ordered_parse::Parse(buffer.data(), buffer.size()));
  EXPECT_EQ(JsonText(inPlace), PythonRewrite(piece));
  // Too little after the piece: it is copied, with the same result.
  std::string tight = piece + "}}";
  EXPECT_EQ(ordered_parse::Parse(tight.data(), piece.size(), tight.size()), inPlace);
}

// A map nested too deep is refused wherever it stands, in a zone that stays and in one that a
// later duplicate replaces.
TEST(OrderedParse, LargeTextsRefuseTooDeepMaps) {
  const std::string tree = LargeTree();
  EXPECT_NO_THROW(ordered_parse::Parse(tree.data(), tree.size(), tree.size(), 6));
  const std::string shallow = "\"level\": {\"MIN\": \"0\", ";
  const std::string deep = "\"level\": {\"MIN\": {\"too\": \"deep\"}, ";
  for (const double where : {0.15, 0.5, 0.85}) {
    SCOPED_TRACE(where);
    std::string text = tree;
    const size_t at = text.find(shallow, static_cast<size_t>(text.size() * where));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, shallow.size(), deep);
    try {
      ordered_parse::Parse(text.data(), text.size(), text.size(), 6);
      ADD_FAILURE() << "a map nested seven deep was read";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "not a JSON text: nested deeper than 6 levels");
    }
    EXPECT_NO_THROW(ordered_parse::Parse(text.data(), text.size(), text.size(), 7));
  }
}

// Large texts wrong at the top levels or deep inside are refused.
TEST(OrderedParse, LargeTextsWrongAnywhereAreRefused) {
  const std::string tree = LargeTree();
  ASSERT_NO_THROW(ordered_parse::Parse(tree.data(), tree.size()));
  const auto changed = [&](const std::string& from, const std::string& to, double where = 0.5) {
    std::string text = tree;
    const size_t at = text.find(from, static_cast<size_t>(text.size() * where));
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"a colon missing after a zone", changed("\"Зона 2\": {", "\"Зона 2\" {")},
      {"a colon missing after a room", changed("\"room5\": {", "\"room5\" {")},
      {"a comma missing between rooms", changed("}, \"room9\"", "} \"room9\"")},
      {"a trailing comma in a zone", changed(", \"late\": {\"then\": {}}}", ", \"late\": {\"then\": {}},}")},
      {"brackets that do not pair", changed("[2, 3]", "[2, 3}")},
      {"a bracket left open", changed("[2, 3]]}", "[2, 3]}")},
      {"a bad escape in a room key", changed("\"room11\":", "\"room\\x11\":")},
      {"a control character in a zone key", changed("\"Зона 2\"", "\"Зона\t2\"")},
      {"a bad number in a room", changed("\"n\": -1.5e3", "\"n\": -1.5e")},
      {"a bare word as a room", changed("\"t\": true", "\"t\": yes")},
      {"a room not UTF-8", changed("\"OPT\": \"Свет", "\"OPT\": \"\xff")},
      {"text after the end", tree + " {}"},
      {"a second top value", tree + ", 1"},
  };
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    try {
      ordered_parse::Parse(text.data(), text.size());
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("not a JSON text", 0), 0u) << e.what();
    }
    EXPECT_THROW(Ordered::parse(text), Ordered::exception);
  }
}

// One byte of a large tree changed at random, many times over: every text is refused exactly
// where the records' former parser refuses it, and read alike where it is not.
TEST(OrderedParse, LargeTextsChangedAtRandomReadAsTheFormerParserReadsThem) {
  const std::string tree = LargeTree();
  const std::string bytes = "{}[]:,\" \\\\a1-e.tn\\xd0";
  std::mt19937 random(20261226);
  int refused = 0;
  for (int round = 0; round < 150; ++round) {
    std::string text = tree;
    const size_t at = random() % text.size();
    text[at] = bytes[random() % bytes.size()];
    SCOPED_TRACE(testing::Message() << "byte " << at << " made " << int(static_cast<unsigned char>(text[at])));
    std::optional<Ordered> former;
    try {
      former = Ordered::parse(text);
    } catch (const Ordered::exception&) {
    }
    try {
      const Ordered ours = ordered_parse::Parse(text.data(), text.size());
      ASSERT_TRUE(former.has_value()) << "read what the former parser refuses";
      EXPECT_TRUE(ours == *former);
    } catch (const Error&) {
      ASSERT_FALSE(former.has_value()) << "refused what the former parser reads";
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}
