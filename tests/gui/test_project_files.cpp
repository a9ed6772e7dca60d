// Project files: the three forms against Python's json and python3-cryptography, saving and
// opening through the main window, damaged files, the state file and the upgrade of old records.

#include <QFileInfo>
#include <QListWidget>
#include <QTableWidget>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "core/base/trace.h"
#include "core/formats/json_text.h"
#include "core/formats/project_file.h"
#include "core/model/library.h"
#include "core/model/pages_record.h"
#include "files_fixture.h"
#include "gui/pages/ts_window.h"
#include "library_rows.h"

using files_fixture::FilesTest;
using files_fixture::ReadAll;
using files_fixture::WriteAll;
using testing_support::Python;
using testing_support::SourcePath;

namespace {

// Both sides of the comparisons meet in this script: it writes JSON text, makes tokens and reads
// them back, the command being its first argument (dumps, make, token or read).
const QString kPeer = SourcePath(QStringLiteral("tests/peers/project_file_peer.py"));
// The separator between the parts of a plaintext. The tests put it in by hand to build both
// correct and broken contents.
const QByteArray kMarker("{FILE_VER3}");

// Feeds input to the script's standard input and returns its raw standard output. A non-zero exit
// code is recorded as a failure with the script's error text, but the test goes on with whatever
// was printed, so a later parse error may only be a consequence of it.
QByteArray Peer(const QStringList& args, const QByteArray& input) {
  const auto r = Python(kPeer, args, input);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

std::string Str(const QByteArray& b) { return b.toStdString(); }

// Levels are zone, room, device; a device holds its parameters under INST and its type under CODE.
// The tree mixes empty zones and an empty room with names that need escaping or lie outside the
// 16-bit range. Sonos comes last, and its fields are already in the shape the upgrade on opening
// produces. Change them to an older shape and ExpectSample fails after any open, because the
// upgrade rewrites them.
Ordered SampleDevices() {
  return Ordered::parse(R"({
    "Первый этаж": {
      "Кухня": {
        "Свет": {"INST": {"on": {"SET": "1/0/1", "STATE": "1/0/2", "MIN": "", "MAX": "", "STEP": "",
                                  "TYPE": "bit", "OPT": "bit"},
                          "level": {"SET": "1/0/3", "STATE": "", "MIN": "0", "MAX": "100", "STEP": "",
                                    "TYPE": "byte", "OPT": ""}},
                 "CODE": "light"},
        "Ёлка \"в углу\" \\ 🎄": {"INST": {}, "CODE": "relay"}
      },
      "Гостиная": {}
    },
    "Zone2": {},
    "Zone3": {"Hall": {"Sonos": {"INST": {"on": {"SET": "", "STATE": "", "OPT": "ip|10.0.0.7"},
                                         "mute": {"OPT": ""},
                                         "channel": {"MIN": "", "MAX": "", "OPT": "son|1,2"}},
                                "CODE": "+sonos"}}}
  })");
}

// Page keys join zone and room with a dot, and entries in DEV name devices. The camera page has
// another shape: numbers as keys and addresses as values, without NAME, VIS or DEV. Both shapes
// have to pass the checks made on opening.
Ordered SamplePages() {
  return Ordered::parse(R"({
    "Первый этаж.Кухня": {"NAME": "Кухня", "VIS": "yes", "DEV": {"Свет": "yes", "Ёлка": "no"}},
    "Камеры": {"1": "rtsp://127.0.0.1/a", "2": ""},
    "Избранное": {"NAME": "Избранное", "VIS": "no", "DEV": {"Первый этаж.Кухня.Свет": "yes"}}
  })");
}

// Binary content meant to trip text handling: a zero byte, bytes that are not valid UTF-8, and a
// "{PIC" cut short right before a real "{PIC}".
QByteArray SamplePics() {
  QByteArray pics = QStringLiteral("Первый этаж.Кухня").toUtf8() + "{FILE}";
  // The length is given because the data holds a zero byte, where a plain C string would end. The
  // 15 bytes run from \x89 to the C of the unfinished "{PIC".
  pics += QByteArray("\x89PNG\r\n\x1a\n\0\xff\xfe{PIC", 15);
  pics += "{PIC}";
  pics += QStringLiteral("Избранное").toUtf8() + "{FILE}" + QByteArray(300, '\x7f');
  return pics;
}

// The description the peer makes a project file of.
QByteArray PeerInput(const Ordered& devices, const Ordered& ts, const QByteArray& pics) {
  Ordered input = Ordered::object();
  input["devices"] = devices;
  input["ts"] = ts;
  // JSON text cannot carry arbitrary bytes, so the pictures travel as base64 and the script's
  // report returns them the same way.
  input["pics_b64"] = pics.toBase64().toStdString();
  return QByteArray::fromStdString(input.dump());
}

// Drives saving and opening through the main window's own click handlers. The file dialog is
// replaced by the fixture: it hands back the text in answer and records each request in calls, so
// answer has to be set before the handler runs. An empty answer stands for a cancelled dialog.
class ProjectFiles : public FilesTest {
 protected:
  void PutSample() {
    PROJECT.Devices = SampleDevices();
    PROJECT.Ts = SamplePages();
    PROJECT.Pics = SamplePics();
  }
  // Comparing dumps makes the order of keys count, which matters because lists and tables are
  // shown in record order.
  void ExpectSample() {
    EXPECT_EQ(PROJECT.Devices.dump(), SampleDevices().dump());
    EXPECT_EQ(PROJECT.Ts.dump(), SamplePages().dump());
    EXPECT_EQ(PROJECT.Pics, SamplePics());
  }
  void SaveTo(const QString& path) {
    answer = path;
    main->Save_Clicked();
  }
  void OpenFrom(const QString& path) {
    answer = path;
    main->Open_Clicked();
  }
};

}  // namespace

// The value goes to Python as the library's compact dump, is parsed there and written again. Only
// the spacing and escapes of JsonText are therefore under test, not the spelling of the literals
// below.
TEST(JsonText, MatchesPythonJsonDumpsByteForByte) {
  const char* cases[] = {
      R"({})",
      R"([])",
      R"({"Zone1": {}, "Zone2": {}})",
      R"({"b": "1", "a": "2", "c": {"z": "", "y": []}})",
      R"({"quote \" and backslash \\ and slash /": "tab\t nl\n cr\r bs\b ff\f"})",
      R"({"controls": "\u0000\u0001\u001f\u007f", "unicode": "Кухня Ёё € \u2028 \u2029 🎄"})",
      R"(["text", 0, -17, 123456789012345, 1.5, true, false, null, [{}]])",
      R"({"marker-like": "{FILE_VER2} {FILE_VER3 {FILE}"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const Ordered value = Ordered::parse(text);
    const QByteArray python = Peer({QStringLiteral("dumps")}, QByteArray::fromStdString(value.dump()));
    EXPECT_EQ(JsonText(value), Str(python));
  }
}

// Numbers of every size and form, decimals from random bits among them, as Python writes them.
TEST(JsonText, NumbersAsPythonWritesThem) {
  // The fixed seed gives the same numbers on each run, so a reported mismatch can be reproduced.
  std::mt19937_64 rng(4101);
  Ordered numbers = Ordered::array();
  // Values around the points where Python changes notation: 1e15 is written 1000000000000000.0 but
  // 1e16 is 1e+16, and 0.0001 stays plain while 1e-05 does not. Beside them stand signed zero, the
  // smallest and the largest double.
  for (double d : {1e15, 1e16, 9999999999999998.0, 1e-4, 1e-5, 1.5e-05, 0.1, -0.0, 0.0, 5e-324, 1e22, 2.0 / 3.0,
                   1.7976931348623157e308, 123456789012345.6, 5.9211422429734656e+16})
    numbers.push_back(d);
  for (int i = 0; i < 20000; ++i) {
    // Even rounds take the 64 random bits as a double directly, which spreads over all exponents
    // and can yield infinities or NaN; those are dropped below because JSON has no form for them.
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Random bit patterns are mostly huge or tiny, so odd rounds make numbers of ordinary size.
    // Shifting by 11 leaves 53 bits, which a double holds exactly, and the scale runs from 2^-50
    // to 2^49.
    if (i % 2) d = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(rng() % 100) - 50);
    if (std::isfinite(d)) numbers.push_back(d);
  }
  for (int i = 0; i < 2000; ++i) {
    // The same kind of random bits is stored once as signed and once as unsigned, so negative
    // integers and those above the signed maximum both occur.
    numbers.push_back(static_cast<std::int64_t>(rng()));
    numbers.push_back(rng());
  }
  numbers.push_back(std::numeric_limits<std::int64_t>::min());
  numbers.push_back(std::numeric_limits<std::uint64_t>::max());
  // The library's own text reads back as the same doubles in Python.
  const QList<QByteArray> python =
      Peer({QStringLiteral("dumps")}, QByteArray::fromStdString(numbers.dump())).mid(1).chopped(1).split(',');
  // Taking off the brackets and splitting at commas lets each number be compared as text. The
  // blank after a comma stays on the front of the pieces on both sides, so spacing is compared
  // too.
  const QList<QByteArray> ours = QByteArray::fromStdString(JsonText(numbers)).mid(1).chopped(1).split(',');
  // The sizes are asserted, not just expected, because the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(ours.size(), static_cast<int>(numbers.size()));
  ASSERT_EQ(python.size(), ours.size());
  int mismatches = 0;
  // Stops after ten differences, since one formatting mistake could otherwise report thousands of
  // lines.
  for (int i = 0; i < ours.size() && mismatches < 10; ++i)
    if (ours[i] != python[i]) {
      ++mismatches;
      ADD_FAILURE() << "ours " << ours[i].toStdString() << ", Python " << python[i].toStdString();
    }
  // A value no JSON text holds is refused rather than written as something else.
  EXPECT_THROW(JsonText(Ordered::array({std::numeric_limits<double>::infinity()})), Error);
}

TEST(JsonText, TheMarkerInsideATextIsEscapedAndReadsBack) {
  Ordered value = Ordered::object();
  value["{FILE_VER3}"] = "a{FILE_VER3}{FILE_VER3}b";
  const std::string text = JsonText(value);
  EXPECT_EQ(text.find(kFileMarker), std::string::npos);
  EXPECT_EQ(text, R"({"\u007bFILE_VER3}": "a\u007bFILE_VER3}\u007bFILE_VER3}b"})");
  EXPECT_EQ(Ordered::parse(text), value);
}

// Fixes the exact bytes of a project that has not been edited: five empty zones, an empty pages
// map and no pictures.
TEST_F(ProjectFiles, ANewProjectIsTheHundredBytePlaintextWithoutLineEnd) {
  const QString path = Path(QStringLiteral("new.lumoknx"));
  SaveTo(path);
  EXPECT_EQ(Status(), QStringLiteral("Сохранено"));
  const QByteArray token = ReadAll(path);
  ASSERT_FALSE(token.isEmpty());
  EXPECT_FALSE(token.endsWith('\n'));
  const QByteArray expected =
      "{FILE_VER3}{\"Zone1\": {}, \"Zone2\": {}, \"Zone3\": {}, \"Zone4\": {}, \"Zone5\": {}}{FILE_VER3}{}{FILE_VER3}";
  // The sum: three markers of 11 bytes make 33, the empty pages map adds 2, and the zones take 65,
  // namely five entries of 11, four separators of 2 and the outer braces.
  EXPECT_EQ(expected.size(), 100);
  EXPECT_EQ(cipher->decrypt(token), expected);
  const Ordered report = Ordered::parse(Str(Peer({QStringLiteral("read"), key}, token)));
  EXPECT_EQ(report["form"], "current");
  EXPECT_EQ(report["exact"], true);
  // Three markers cut the plaintext into four pieces: an empty one before the first marker, the
  // devices, the pages and the pictures, which are empty here too.
  EXPECT_EQ(report["pieces"], 4);
  EXPECT_EQ(report["pics_b64"], "");
}

// The full round trip: the sample is saved, read by Python, then opened again over a project with
// other contents. Python's texts are compared with JsonText, so both the values and their written
// form must agree.
TEST_F(ProjectFiles, SavedProjectReadsInPythonAndOpensAgainUnchanged) {
  PutSample();
  const QString path = Path(QStringLiteral("Проект.lumoknx"));
  SaveTo(path);
  ASSERT_EQ(Status(), QStringLiteral("Сохранено"));
  // A successful save leaves the chosen path in the state file, in the local 8-bit encoding.
  EXPECT_EQ(QString::fromLocal8Bit(ReadAll(StateFile())), path);

  const QByteArray token = ReadAll(path);
  const QByteArray plain = cipher->decrypt(token);
  EXPECT_TRUE(plain.contains(QStringLiteral("Первый этаж").toUtf8())) << "Cyrillic stands raw";
  EXPECT_FALSE(plain.contains("\\u04"));
  const Ordered report = Ordered::parse(Str(Peer({QStringLiteral("read"), key}, token)));
  EXPECT_EQ(report["form"], "current");
  EXPECT_EQ(report["exact"], true);
  EXPECT_EQ(report["devices_text"].get<std::string>(), JsonText(SampleDevices()));
  EXPECT_EQ(report["ts_text"].get<std::string>(), JsonText(SamplePages()));
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(report["pics_b64"])), SamplePics());

  // The project is overwritten first; otherwise an open that loaded nothing would still pass
  // ExpectSample.
  PROJECT.Devices = Ordered::object();
  PROJECT.Ts = Ordered::object();
  PROJECT.Pics = "other";
  OpenFrom(path);
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  ExpectSample();
}

// Age must not matter: tokens stamped 1970 and 2100 open like one made now.
TEST_F(ProjectFiles, FilesMadeInPythonOpenInEveryFormAndAge) {
  struct Case {
    const char* form;
    const char* time;  // empty: now
    // False for the form that carries the device tree alone. Opening it empties the pages instead
    // of keeping those of the project before.
    bool pagesKept;
    // False for the two forms without pictures. Unlike the pages, the pictures in memory then stay
    // as they were.
    bool picsFromFile;
  } cases[] = {
      {"current", "", true, true},
      {"current", "0", true, true},           // 1970
      {"current", "4102444800", true, true},  // 2100, ahead of the clock
      {"dev", "", true, false},
      {"tree", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " at " + c.time);
    QStringList args{QStringLiteral("make"), key, QLatin1String(c.form)};
    if (*c.time) args << QLatin1String(c.time);
    const QString path = Path(QStringLiteral("%1%2.lumoknx").arg(QLatin1String(c.form), QLatin1String(c.time)));
    ASSERT_TRUE(WriteAll(path, Peer(args, PeerInput(SampleDevices(), SamplePages(), SamplePics()))));
    PROJECT.Devices = Ordered::object();
    // Recognisable old contents tell three outcomes apart: replaced by the file, emptied, or left
    // alone.
    PROJECT.Ts = Ordered::parse(R"({"old": {"NAME": "old"}})");
    PROJECT.Pics = "kept pictures";
    OpenFrom(path);
    EXPECT_EQ(Status(), QStringLiteral("OK"));
    EXPECT_EQ(PROJECT.Devices.dump(), SampleDevices().dump());
    EXPECT_EQ(PROJECT.Ts.dump(), c.pagesKept ? SamplePages().dump() : std::string("{}"));
    EXPECT_EQ(PROJECT.Pics, c.picsFromFile ? SamplePics() : QByteArray("kept pictures"));
  }
}

// A key met again in a file keeps its first position and takes its last value, as Python's
// json reads the same file; the picture store comes through whole.
TEST_F(ProjectFiles, RepeatedKeysOpenAsPythonReadsThem) {
  // Keys repeat at three levels: a zone, a device and a parameter field. The repeated device and
  // field sit in the first Zone1, which the second one replaces as a whole.
  const QByteArray tree =
      R"({"Zone1": {"Зал": {"Лампа": {"CODE": "light", "INST": {"on": {"SET": "1/1/1", "SET": "1/1/2"}}},)"
      R"( "Бра": {"CODE": "dimlight", "INST": {}}, "Лампа": {"CODE": "tms", "INST": {}}}},)"
      R"( "Zone2": {}, "Zone1": {"Кухня": {}}})";
  const QByteArray pages = R"({"p1": {"NAME": "a"}, "p2": {"NAME": "b"}, "p1": {"NAME": "c", "NAME": "d"}})";
  const QByteArray pics = SamplePics();
  const QByteArray marker(kFileMarker, kFileMarkerSize);
  // The token command encrypts the given bytes as they are. Building the plaintext through Ordered
  // would already have merged the repeated keys.
  const QByteArray token = Peer({QStringLiteral("token"), key}, marker + tree + marker + pages + marker + pics);
  const QString path = Path(QStringLiteral("repeated.lumoknx"));
  ASSERT_TRUE(WriteAll(path, token));
  OpenFrom(path);
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  const Ordered report = Ordered::parse(Peer({QStringLiteral("read"), key}, token).toStdString());
  EXPECT_EQ(JsonText(PROJECT.Devices), report.at("devices_text").get<std::string>());
  EXPECT_EQ(JsonText(PROJECT.Ts), report.at("ts_text").get<std::string>());
  // Zone1 stays ahead of Zone2 although its surviving value came after it. In the pages below, p1
  // likewise keeps its place, and its name is "d", the last of a, c and d.
  EXPECT_EQ(JsonText(PROJECT.Devices), R"({"Zone1": {"Кухня": {}}, "Zone2": {}})");
  EXPECT_EQ(JsonText(PROJECT.Ts), R"({"p1": {"NAME": "d"}, "p2": {"NAME": "b"}})");
  EXPECT_EQ(PROJECT.Pics, pics);
}

// Each case spoils one thing. Opening has to check the entire content before it touches the
// project, because a fault found halfway through would leave a mixture of old and new parts.
TEST_F(ProjectFiles, DamagedFilesReportAnErrorAndLeaveTheProjectAsItWas) {
  const QString otherKey = files_fixture::RandomKey();
  const QByteArray good = Peer({QStringLiteral("make"), key, QStringLiteral("current")},
                               PeerInput(SampleDevices(), SamplePages(), SamplePics()));
  QByteArray altered = good;
  // Exchanges one letter for another that is just as valid in a token, so the length and alphabet
  // stay right and only the content differs. The condition guarantees a real change even if the
  // letter was already A.
  altered[60] = altered[60] == 'A' ? 'B' : 'A';
  // Encrypts with the right key, so decryption succeeds and a refusal can only come from the
  // content.
  auto token = [this](const QByteArray& plain) { return Peer({QStringLiteral("token"), key}, plain); };
  const QByteArray tree = QByteArray::fromStdString(JsonText(SampleDevices()));
  const QByteArray pages = QByteArray::fromStdString(JsonText(SamplePages()));
  // Puts a raw JSON value into the SET field of an otherwise complete device, which leaves that
  // value as the only possible reason for refusal.
  const auto parameter = [](const QByteArray& value) {
    return "{\"Z\": {\"R\": {\"D\": {\"INST\": {\"on\": {\"SET\": " + value + "}}, \"CODE\": \"x\"}}}}";
  };
  // The numeric cases sit just past a limit: 18446744073709551616 is one more than an unsigned
  // 64-bit integer holds, and 1e400 exceeds the largest double, about 1.8e308. The nesting case
  // goes one level deeper than kFieldDepth.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"wrong key", Peer({QStringLiteral("make"), otherKey, QStringLiteral("current")},
                         PeerInput(SampleDevices(), SamplePages(), SamplePics()))},
      {"cut short", good.left(good.size() - 7)},
      {"altered", altered},
      {"empty file", QByteArray()},
      {"plain JSON, no token", QByteArray::fromStdString(JsonText(SampleDevices()))},
      {"not JSON", token("not json at all")},
      {"JSON but no map", token("[1, 2]")},
      {"only two markers", token(kMarker + tree + kMarker + pages)},
      {"invalid UTF-8", token(kMarker + "{\"Zone\xff\": {}}" + kMarker + "{}" + kMarker)},
      {"older form without TS", token("{\"DEV\": {}}")},
      {"zone is a text", token(kMarker + "{\"Zone1\": \"x\"}" + kMarker + "{}" + kMarker)},
      {"room is a list", token(kMarker + "{\"Zone1\": {\"Kitchen\": []}}" + kMarker + "{}" + kMarker)},
      {"device without CODE", token(kMarker + "{\"Z\": {\"R\": {\"D\": {\"INST\": {}}}}}" + kMarker + "{}" + kMarker)},
      {"device without INST",
       token(kMarker + "{\"Z\": {\"R\": {\"D\": {\"CODE\": \"light\"}}}}" + kMarker + "{}" + kMarker)},
      {"parameter value a map", token(kMarker + parameter("{\"a\": \"b\"}") + kMarker + "{}" + kMarker)},
      {"parameter value nested too deep", token(kMarker +
                                                parameter(QByteArray(project_file::kFieldDepth + 1, '[') +
                                                          QByteArray(project_file::kFieldDepth + 1, ']')) +
                                                kMarker + "{}" + kMarker)},
      {"integer past 64 bits", token(kMarker + parameter("[1.5, 18446744073709551616]") + kMarker + "{}" + kMarker)},
      {"number past a double's range", token(kMarker + parameter("1e400") + kMarker + "{}" + kMarker)},
      {"device CODE a number",
       token(kMarker + "{\"Z\": {\"R\": {\"D\": {\"INST\": {}, \"CODE\": 5}}}}" + kMarker + "{}" + kMarker)},
      {"pages record a list", token(kMarker + tree + kMarker + "[]" + kMarker)},
      {"page a number", token(kMarker + tree + kMarker + "{\"P\": 1}" + kMarker)},
      {"page map of non-texts", token(kMarker + tree + kMarker + "{\"P\": {\"DEV\": {\"a\": {}}}}" + kMarker)},
      {"older form, TS a text", token("{\"DEV\": {}, \"TS\": \"x\"}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QStringLiteral("damaged.lumoknx"));
    ASSERT_TRUE(WriteAll(path, c.bytes));
    // The project and the selection are set anew for each case, so damage done by one case cannot
    // hide in or spill over into the next.
    PutSample();
    PROJECT.Station_Cur = QStringLiteral("Zone2");
    PROJECT.Room_Cur.reset();
    OpenFrom(path);
    EXPECT_EQ(Status(), QStringLiteral("Ошибка чтения файла"));
    // The upgrade of old records runs after a failed open as well; the sample comes through
    // unchanged because it is already in the new shape.
    ExpectSample();
    EXPECT_EQ(PROJECT.Station_Cur, QStringLiteral("Zone2"));
    EXPECT_EQ(QString::fromLocal8Bit(ReadAll(StateFile())), path) << "the next dialog starts at that file";
  }

  // A path that names no file, and a file too large to be a project.
  PutSample();
  // Nothing exists at this path, so the failure comes from reading the file and not from its
  // content.
  OpenFrom(Path(QStringLiteral("missing.lumoknx")));
  EXPECT_EQ(Status(), QStringLiteral("Ошибка чтения файла"));
  ExpectSample();
  {
    QFile big(Path(QStringLiteral("big.lumoknx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that has to be refused.
    ASSERT_TRUE(big.resize(project_file::kMaxFileSize + 1));  // sparse: cheap to make
  }
  PROJECT.Pics.clear();
  main->Changing = false;
  OpenFrom(Path(QStringLiteral("big.lumoknx")));
  EXPECT_EQ(Status(), QStringLiteral("Ошибка чтения файла"));
  EXPECT_EQ(PROJECT.Devices.dump(), SampleDevices().dump());
}

// Numbers, lists, truth values and null, as a file from elsewhere brings them in parameter and
// page records: opened in every form, shown as their JSON text, kept in place and in order,
// and saved as Python's json writes what it reads from the same file. A typed cell stores text.
TEST_F(ProjectFiles, ValuesOfOtherKindsOpenShowAndSaveAsPythonWritesThem) {
  // The library row with the code relay and its parameters on and level match the device in the
  // file below, so the window can show that device's two rows.
  FillLibrary(SheetRows({"NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "INST"},
                        {{"Relay", "relay", "", "", "", "", "", "", "", "on,level"},
                         {"PARA", "on", "switch", "x", "x", "x", "x", "x", "x"},
                         {"PARA", "level", "dim", "x", "x", "x", "x", "x", "x"},
                         {"CODE", "relay", "", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "Реле"}}));
  // The numbers are chosen for their spelling: 1e15 and 1E5 must come back as 1000000000000000.0
  // and 100000.0, -0.0 must keep its sign, and 18446744073709551615 is the largest integer
  // accepted.
  const QByteArray devices = R"({"Этаж": {"Зал": {"Реле": {"CODE": "relay", "INST": {
      "on": {"SET": 12, "STATE": true, "OPT": [1, 2], "MIN": null, "MAX": 1e15, "STEP": -0.0, "TYPE": "switch"},
      "level": {"SET": "1/1/1", "STATE": [[1, "a|b"], {"k": false}], "OPT": "ring|x", "MIN": 0.1,
                "MAX": 18446744073709551615, "STEP": 1E5, "TYPE": "dim"}}}}}, "Zone2": {}})";
  const QByteArray pages = R"({"Этаж.Зал": {"NAME": 5, "VIS": "yes", "DEV": {"Реле": true}},
      "Камеры": {"1": null, "2": [1, "x"]},
      "Избранное": {"NAME": "Избранное", "VIS": false, "DEV": {"Этаж.Зал.Реле": 0.5}}})";
  // Joined as plain text, not through PeerInput, so that Python receives spellings such as 1E5
  // exactly as they stand here.
  const QByteArray input = R"({"devices": )" + devices + R"(, "ts": )" + pages + R"(, "pics_b64": ""})";
  ::Ts editor;
  ts = &editor;
  for (const char* form : {"current", "dev", "tree"}) {
    SCOPED_TRACE(form);
    const QByteArray made = Peer({QStringLiteral("make"), key, QLatin1String(form)}, input);
    // Python's reading of its own file supplies the expected texts, which also covers the form
    // without pages.
    const Ordered python = Ordered::parse(Str(Peer({QStringLiteral("read"), key}, made)));
    const std::string treeText = python.at("devices_text");
    const std::string pagesText = python.at("ts_text");
    const QString path = Path(QStringLiteral("%1.lumoknx").arg(QLatin1String(form)));
    ASSERT_TRUE(WriteAll(path, made));
    PROJECT.Pics.clear();
    OpenFrom(path);
    ASSERT_EQ(Status(), QStringLiteral("OK"));
    EXPECT_EQ(JsonText(PROJECT.Devices), treeText);
    EXPECT_EQ(JsonText(PROJECT.Ts), pagesText);

    // Shown: the last device is current, its rows in record order.
    auto* port = W<QTableWidget>(main.get(), "Port");
    // Row 0 does not belong to a parameter, so two parameters make three rows and the loop below
    // starts at 1.
    ASSERT_EQ(port->rowCount(), 3);
    // Columns run name, SET, STATE, OPT, MIN, MAX, STEP. An option given as text shows only the
    // part before its bar, so "ring|x" appears as "ring", while the bar inside the nested STATE
    // list is left alone.
    const QStringList shown[] = {
        {"on", "12", "true", "[1, 2]", "null", "1000000000000000.0", "-0.0"},
        {"level", "1/1/1", "[[1, \"a|b\"], {\"k\": false}]", "ring", "0.1", "18446744073709551615", "100000.0"},
    };
    for (int row = 1; row <= 2; ++row)
      for (int column = 0; column <= 6; ++column)
        EXPECT_EQ(port->item(row, column)->text(), shown[row - 1][column]) << row << "," << column;

    // Saved as Python writes it, and Python finds each piece in its own form.
    const QString saved = Path(QStringLiteral("%1-saved.lumoknx").arg(QLatin1String(form)));
    SaveTo(saved);
    ASSERT_EQ(Status(), QStringLiteral("Сохранено"));
    const QByteArray token = ReadAll(saved);
    // The pictures were cleared before opening, so the plaintext ends right after the third
    // marker.
    EXPECT_EQ(cipher->decrypt(token),
              kMarker + QByteArray::fromStdString(treeText) + kMarker + QByteArray::fromStdString(pagesText) + kMarker);
    EXPECT_EQ(Ordered::parse(Str(Peer({QStringLiteral("read"), key}, token)))["exact"], true);
  }

  // The page editor shows them as their JSON text too.
  OpenFrom(Path(QStringLiteral("current.lumoknx")));
  main->TS_Click();
  ASSERT_TRUE(editor.isVisible());
  auto* titles = W<QTableWidget>(&editor, "Name");
  auto* rows = W<QTableWidget>(&editor, "Port");
  EXPECT_EQ(titles->item(1, 0)->text(), "5");
  EXPECT_EQ(rows->item(1, 0)->text(), "Реле");
  EXPECT_EQ(rows->item(1, 1)->text(), "true");
  auto* list = W<QListWidget>(&editor, "Room");
  // The camera page is the last but one in the list; the assertion after it confirms that before
  // its rows are read.
  list->setCurrentRow(list->count() - 2);
  ASSERT_EQ(list->currentItem()->text(), pages_record::kCameras);
  EXPECT_EQ(rows->item(1, 1)->text(), "null");
  EXPECT_EQ(rows->item(2, 1)->text(), "[1, \"x\"]");
  editor.hide();
  // The editor is a local object that goes away with this test, so ts must not keep its address.
  ts = nullptr;

  // A typed address replaces a number with the text; the values beside it stay as they came.
  auto* port = W<QTableWidget>(main.get(), "Port");
  // An edit is applied to the selected cell, so the cell has to be selected before its text
  // changes. Row 1, column 1 is the SET field of "on".
  port->setCurrentCell(1, 1);
  port->item(1, 1)->setText(QStringLiteral("1/2/3"));
  const Ordered& on = PROJECT.Devices["Этаж"]["Зал"]["Реле"]["INST"]["on"];
  EXPECT_EQ(on.at("SET"), "1/2/3");
  // Only SET turned into text. The list, null, the truth value and the signed zero keep both kind
  // and position, which a rewrite of the whole record from its cells would lose.
  EXPECT_EQ(JsonText(on), R"({"SET": "1/2/3", "STATE": true, "OPT": [1, 2], "MIN": null, "MAX": 1000000000000000.0, )"
                          R"("STEP": -0.0, "TYPE": "switch"})");
}

// The marker stands in a zone name, twice in an option, in a page key and in a page name: five
// times in texts that the reader must not split.
TEST_F(ProjectFiles, TheMarkerInAFreeTextDoesNotBreakTheFile) {
  Ordered devices = Ordered::parse(R"({"Zone{FILE_VER3}": {"R": {"D": {"INST": {"on": {"SET": "", "OPT":
      "macro|{FILE_VER3}|{FILE_VER3}"}}, "CODE": "relay"}}}})");
  Ordered pages = Ordered::parse(R"({"Zone{FILE_VER3}.R": {"NAME": "{FILE_VER3}", "VIS": "yes", "DEV": {}}})");
  PROJECT.Devices = devices;
  PROJECT.Ts = pages;
  PROJECT.Pics.clear();
  const QString path = Path(QStringLiteral("marker.lumoknx"));
  SaveTo(path);
  ASSERT_EQ(Status(), QStringLiteral("Сохранено"));
  const QByteArray plain = cipher->decrypt(ReadAll(path));
  // Only the three separators remain as raw markers; the five inside the texts were escaped.
  EXPECT_EQ(plain.count(kMarker), 3);
  const Ordered report = Ordered::parse(Str(Peer({QStringLiteral("read"), key}, ReadAll(path))));
  EXPECT_EQ(report["pieces"], 4);
  EXPECT_EQ(report["devices"].dump(), devices.dump());
  EXPECT_EQ(report["ts"].dump(), pages.dump());

  PROJECT.Devices = Ordered::object();
  OpenFrom(path);
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(PROJECT.Devices.dump(), devices.dump());
  EXPECT_EQ(PROJECT.Ts.dump(), pages.dump());
}

// Pictures are stored as raw bytes and have no escape like the one in JSON text. A marker inside
// them would make the file ambiguous, so saving stops, names the marker in the status and writes
// neither the project nor the state file.
TEST_F(ProjectFiles, PicturesHoldingTheMarkerAreRefusedAndTheOldFileStays) {
  const QString path = Path(QStringLiteral("old.lumoknx"));
  ASSERT_TRUE(WriteAll(path, "previous file"));
  PutSample();
  PROJECT.Pics += "{FILE_VER3}";
  SaveTo(path);
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Ошибка сохранения файла"))) << Status().toStdString();
  EXPECT_TRUE(Status().contains(QStringLiteral("{FILE_VER3}")));
  EXPECT_EQ(ReadAll(path), QByteArray("previous file"));
  EXPECT_FALSE(QFileInfo::exists(StateFile()));
}

// Covers failure before writing, when encryption is not possible, and failure of the writing
// itself. Neither may cost the user the file already on disk.
TEST_F(ProjectFiles, AFailedSaveSaysSoAndLeavesThePreviousFile) {
  const QString path = Path(QStringLiteral("old.lumoknx"));
  ASSERT_TRUE(WriteAll(path, "previous file"));
  PutSample();

  FAR = nullptr;  // encrypting fails
  SaveTo(path);
  EXPECT_EQ(Status(), QStringLiteral("Ошибка сохранения файла"));
  EXPECT_EQ(ReadAll(path), QByteArray("previous file"));
  // The cipher is put back so that the saves below can fail only because of their paths.
  FAR = cipher.get();

  // One path lies in a folder that does not exist, the other is itself a folder.
  for (const QString& bad : {Path(QStringLiteral("no/such/folder/p.lumoknx")), dir.path()}) {
    SCOPED_TRACE(bad.toStdString());
    // The earlier failure left the same message in the label. Without clearing it, a save that
    // reported nothing would pass.
    main->findChild<QLabel*>(QStringLiteral("State"))->clear();
    SaveTo(bad);
    EXPECT_EQ(Status(), QStringLiteral("Ошибка сохранения файла"));
  }
  EXPECT_FALSE(QFileInfo::exists(StateFile())) << "only a written file is remembered";
  EXPECT_EQ(ReadAll(path), QByteArray("previous file"));
}

// Three quarters of the limit is enough because a token spends four characters on three bytes.
// With a limit of 400, 300 bytes of pictures would already fill 400 characters, and the markers
// and JSON parts push the token past it.
TEST_F(ProjectFiles, AProjectTooLargeToOpenAgainIsNotSaved) {
  const QString path = Path(QStringLiteral("old.lumoknx"));
  ASSERT_TRUE(WriteAll(path, "previous file"));
  // Pictures whose token would pass the size that opening reads.
  PROJECT.Pics = QByteArray(static_cast<int>(project_file::kMaxFileSize / 4 * 3), 'p');
  SaveTo(path);
  PROJECT.Pics.clear();
  EXPECT_EQ(Status(), QStringLiteral("Ошибка сохранения файла"));
  EXPECT_EQ(ReadAll(path), QByteArray("previous file"));
  EXPECT_FALSE(QFileInfo::exists(StateFile()));
}

TEST_F(ProjectFiles, DialogsStartAtTheRememberedPathAndCancellingChangesNothing) {
  const QString path = Path(QStringLiteral("a.lumoknx"));

  // No state file: both dialogs start with an empty path; cancelling saving shows nothing.
  main->findChild<QLabel*>(QStringLiteral("State"))->setText(QStringLiteral("before"));
  SaveTo(QString());
  EXPECT_EQ(Status(), QStringLiteral("before"));
  EXPECT_FALSE(QFileInfo::exists(StateFile()));
  // Cancelling is not alike for the two dialogs: saving leaves the status alone, while opening
  // reports a read error.
  OpenFrom(QString());
  EXPECT_EQ(Status(), QStringLiteral("Ошибка чтения файла"));
  EXPECT_FALSE(QFileInfo::exists(StateFile()));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, files::FileDialogKind::Save);
  EXPECT_EQ(calls[0].title, QStringLiteral("Сохранить конфигурацию"));
  EXPECT_EQ(calls[1].kind, files::FileDialogKind::Open);
  EXPECT_EQ(calls[1].title, QStringLiteral("Загрузить конфигурацию"));
  for (const auto& call : calls) {
    EXPECT_EQ(call.parent, main.get());
    EXPECT_EQ(call.startPath, QString());
    EXPECT_EQ(call.filter, QStringLiteral("Lumo.KNX (*.lumoknx)"));
  }

  SaveTo(path);
  OpenFrom(QString());
  // The start path comes from the state file that the save before it wrote; the cancelled dialogs
  // that follow must not replace it with an empty one.
  EXPECT_EQ(calls.back().startPath, path);
  SaveTo(QString());
  EXPECT_EQ(calls.back().startPath, path);
  EXPECT_EQ(QString::fromLocal8Bit(ReadAll(StateFile())), path) << "cancelling keeps the state file";
}

TEST_F(ProjectFiles, AStateFileThatCannotBeWrittenIsSilent) {
  // A folder at that path can be neither written nor read as a file. Saving and opening still
  // succeed, and the dialog starts with an empty path.
  ASSERT_TRUE(QDir().mkpath(StateFile()));  // a folder where the state file belongs
  SaveTo(Path(QStringLiteral("a.lumoknx")));
  EXPECT_EQ(Status(), QStringLiteral("Сохранено"));
  OpenFrom(Path(QStringLiteral("a.lumoknx")));
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(calls.back().startPath, QString());
}

TEST_F(ProjectFiles, OpeningMakesTheLastDeviceCurrentOrKeepsTheSelection) {
  PutSample();
  const QString path = Path(QStringLiteral("p.lumoknx"));
  SaveTo(path);
  // The selection is moved away from the last device first, so the values checked below can only
  // come from opening.
  PROJECT.Station_Cur = QStringLiteral("Zone2");
  PROJECT.Room_Cur.reset();
  PROJECT.Device_Cur.reset();
  OpenFrom(path);
  EXPECT_EQ(PROJECT.Station_Cur, QStringLiteral("Zone3"));
  EXPECT_EQ(PROJECT.Room_Cur, QStringLiteral("Hall"));
  EXPECT_EQ(PROJECT.Device_Cur, QStringLiteral("Sonos"));
  // While this flag is set, edits in the port table are ignored, so it must be off again once the
  // redraw is done.
  EXPECT_FALSE(main->Changing);
  auto* list = main->findChild<QListWidget*>(QStringLiteral("Device_List"));
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("Zone3.Hall.Sonos"));

  // Without devices the selection stays as it was before the redraw's fall-backs.
  PROJECT.Devices = Ordered::parse(R"({"A": {"R1": {}}, "B": {}})");
  SaveTo(path);
  // B is not the first zone, so a fall-back to the first one would be noticed.
  PROJECT.Station_Cur = QStringLiteral("B");
  OpenFrom(path);
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(PROJECT.Station_Cur, QStringLiteral("B"));
  EXPECT_EQ(list->count(), 0);
}

TEST(UpgradeOfOldRecords, RewritesTheFixedFieldsAndKeepsTheAddress) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  } cases[] = {
      {"sonos with an old IP/MAC option keeps its IP",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "ipm|10.0.0.5,aa:bb:cc:dd:ee:ff"},
           "channel": {"MIN": "1", "MAX": "9", "OPT": "ring"}}})",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ip|10.0.0.5"},
           "channel": {"MIN": "", "MAX": "", "OPT": "son|"}}})"},
      {"sonos already upgraded stays",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ip|10.0.0.5"},
           "channel": {"MIN": "", "MAX": "", "OPT": "son|x-rincon,1"}}})",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ip|10.0.0.5"},
           "channel": {"MIN": "", "MAX": "", "OPT": "son|x-rincon,1"}}})"},
      {"sonos with a plain option gets an empty ip",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "bit"}, "channel": {"OPT": "son|a"}}})",
       R"({"CODE": "+sonos", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ip|"},
           "channel": {"OPT": "son|a", "MIN": "", "MAX": ""}}})"},
      {"samsung with an old IP option keeps its IP",
       R"({"CODE": "+samsung_tv", "INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "ip|10.0.0.9"}}})",
       R"({"CODE": "+samsung_tv", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ipm|10.0.0.9,"}}})"},
      {"samsung with an IP/MAC option keeps it",
       R"({"CODE": "+samsung_tv", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ipm|1.2.3.4,aa"}}})",
       R"({"CODE": "+samsung_tv", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ipm|1.2.3.4,aa"}}})"},
      {"samsung without an address", R"({"CODE": "+samsung_tv", "INST": {"mute": {}, "on": {"OPT": "bit"}}})",
       R"({"CODE": "+samsung_tv", "INST": {"mute": {"OPT": ""}, "on": {"OPT": "ipm|"}}})"},
      {"other codes untouched, case-sensitive",
       R"({"CODE": "+Sonos", "INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "bit"}}})",
       R"({"CODE": "+Sonos", "INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "bit"}}})"},
      {"missing parameters are passed over", R"({"CODE": "+sonos", "INST": {"on": {"OPT": "x"}}})",
       R"({"CODE": "+sonos", "INST": {"on": {"OPT": "ip|"}}})"},
      {"no INST", R"({"CODE": "+sonos"})", R"({"CODE": "+sonos"})"},
      {"parameter not a map", R"({"CODE": "+sonos", "INST": {"on": "x", "mute": 3}})",
       R"({"CODE": "+sonos", "INST": {"on": "x", "mute": 3}})"},
      {"device not a map", R"("text")", R"("text")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ordered tree = Ordered::object();
    tree["Z"]["R"]["D"] = Ordered::parse(c.before);
    // A second copy shows that the walk goes on after the first device, even when that record is
    // malformed.
    tree["Z"]["R"]["E"] = Ordered::parse(c.before);
    // A zone that is not a map must be passed over without an exception.
    tree["bad zone"] = "x";
    project_file::UpgradeOldRecords(tree);
    EXPECT_EQ(tree["Z"]["R"]["D"].dump(), Ordered::parse(c.after).dump());
    EXPECT_EQ(tree["Z"]["R"]["E"].dump(), Ordered::parse(c.after).dump());
  }
}

// The upgrade works on whatever project is in memory when opening ends, whether a file was taken
// over or not.
TEST_F(ProjectFiles, EveryUseOfOpenEndsWithTheUpgrade) {
  const char* old = R"({"Z": {"R": {"TV": {"INST": {"mute": {"OPT": "bit"}, "on": {"OPT": "ip|10.1.1.1"}},
                                         "CODE": "+samsung_tv"}}}})";
  const char* upgraded = R"({"Z": {"R": {"TV": {"INST": {"mute": {"OPT": ""}, "on": {"OPT": "ipm|10.1.1.1,"}},
                                              "CODE": "+samsung_tv"}}}})";
  // Cancelled dialog and a damaged file upgrade the project in memory.
  PROJECT.Devices = Ordered::parse(old);
  OpenFrom(QString());
  EXPECT_EQ(PROJECT.Devices.dump(), Ordered::parse(upgraded).dump());
  PROJECT.Devices = Ordered::parse(old);
  ASSERT_TRUE(WriteAll(Path(QStringLiteral("bad.lumoknx")), "junk"));
  OpenFrom(Path(QStringLiteral("bad.lumoknx")));
  EXPECT_EQ(PROJECT.Devices.dump(), Ordered::parse(upgraded).dump());
  // An older file is upgraded after it was taken over.
  const QString path = Path(QStringLiteral("old.lumoknx"));
  // The tree form holds devices only, and the script stores the old record as given, so the new
  // fields seen below come from opening.
  ASSERT_TRUE(WriteAll(path, Peer({QStringLiteral("make"), key, QStringLiteral("tree")},
                                  PeerInput(Ordered::parse(old), Ordered::object(), QByteArray()))));
  PROJECT.Devices = Ordered::object();
  OpenFrom(path);
  EXPECT_EQ(Status(), QStringLiteral("OK"));
  EXPECT_EQ(PROJECT.Devices.dump(), Ordered::parse(upgraded).dump());
}
