// Bounds on what comes from outside: nesting, counts and sizes, each refused where it is read,
// and the inputs of hostile size handled in time in proportion to their size.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "core/formats/json_text.h"
#include "core/formats/project_file.h"
#include "core/formats/xlsx.h"
#include "core/link/link_message.h"
#include "core/model/ordered_parse.h"
#include "core/model/pages_record.h"
#include "test_support.h"

namespace {

// Feeds the readers of JSON text, project files, library sheets and link data with input at a
// bound and just past it, and checks that the first is taken and the second refused. Message turns
// a call into the text of its exception or "<accepted>", so one table of cases can hold both
// outcomes. Millis turns a call into a time, which is then held against one second. Most tests
// walk a local table of named cases, with SCOPED_TRACE putting the case into a failure report.
std::string Nested(int depth, const std::string& inner = "1", char open = '[', char close = ']') {
  return std::string(depth, open) + inner + std::string(depth, close);
}

// A list holding a map holding a list..., `levels` in all, with a number innermost.
std::string ListsOfMaps(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += i % 2 ? "{\"k\": " : "[";
    // Closers go in at the front, so the level opened last is closed first: three levels give
    // [{"k": [1]}].
    close.insert(0, i % 2 ? "}" : "]");
  }
  return open + "1" + close;
}

// Only exceptions derived from std::exception become text; any other kind passes through to the
// test framework. Expectations placed inside the call still report as usual, so a case can check
// its result in there.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<accepted>";
}

// Milliseconds the call takes, as in a build without instrumentation.
qint64 Millis(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  // The division lets callers keep one limit for every build: with a slowdown of 10, 4000 ms
  // measured would count as 400.
  return t.elapsed() / testing_support::kSanitizerSlowdown;
}

// The parsed value is returned but not looked at here; the test asks only whether the call throws.
Ordered Parse(const std::string& text, int depth) {
  return ordered_parse::Parse(text.data(), text.size(), text.size(), depth);
}

TEST(InputBounds, JsonParserRefusesNestingPastItsLimit) {
  // A number past what a record holds is refused wherever it stands, deep nesting beside it or not.
  struct Case {
    const char* name;
    std::string text;
    int depth;
    bool accepted;
  };
  const std::string objects = Nested(5, "1", '{', '}');  // not JSON: object members need keys
  // Lists and maps each count as a level and scalars add none. The long integer followed by
  // Nested(5) is 1 + 5 = 6 levels, within the limit of 6, so there the number alone must cause the
  // refusal. The innermost {} in "objects past it" is a fourth level against a limit of 3, though
  // it holds nothing.
  const Case cases[] = {
      {"arrays at the limit", Nested(6), 6, true},
      {"arrays past it", Nested(7), 6, false},
      {"objects at the limit", R"({"a":{"b":{"c":1}}})", 3, true},
      {"objects past it", R"({"a":{"b":{"c":{}}}})", 3, false},
      {"scalar at depth zero", "\"x\"", 1, true},
      {"an integer past 64 bits within the limit", "[123456789012345678901234567890," + Nested(5) + "]", 6, false},
      {"an integer past 64 bits beside objects past it", R"([123456789012345678901234567890,{"a":{"b":[]}}])", 3,
       false},
      {"default limit", Nested(ordered_parse::kMaxDepth), ordered_parse::kMaxDepth, true},
      {"far past the fast reader's own limit", Nested(100000), ordered_parse::kMaxDepth, false},
      {"an integer past 64 bits far past it", "[123456789012345678901234567890," + Nested(100000) + "]",
       ordered_parse::kMaxDepth, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = Message([&] { Parse(c.text, c.depth); });
    // Deep nesting and an integer past 64 bits are expected to give the same words, so this check
    // does not tell which of the two was met.
    if (c.accepted)
      EXPECT_EQ(message, "<accepted>");
    else
      EXPECT_NE(message.find("not a JSON text"), std::string::npos) << message;
  }
}

// A field's value may nest kFieldDepth levels wherever the field stands; a text nested far
// deeper is refused as it is read, in every form.
TEST(InputBounds, ProjectFileDeeperThanItsShapeIsRefused) {
  const std::string marker = kFileMarker;
  const std::string device = R"({"CODE":"L","INST":{"on":{"SET":"1/1/1"}}})";
  const std::string tree = R"({"Z":{"R":{"D":)" + device + "}}}";
  // The value stands as a further device member beside CODE and INST, under four enclosing maps.
  // The helpers below put it under six (a parameter), three (a device flag) and two (a page
  // field).
  const auto deviceHolding = [](const std::string& value) {
    return R"({"Z":{"R":{"D":{"CODE":"L","INST":{},"X":)" + value + "}}}}";
  };
  const auto parameterHolding = [](const std::string& value) {
    return R"({"Z":{"R":{"D":{"CODE":"L","INST":{"on":{"SET":)" + value + "}}}}}}";
  };
  const auto deviceFlag = [](const std::string& value) {
    return R"({"Z.R":{"NAME":"R","VIS":"yes","DEV":{"D":)" + value + "}}}";
  };
  const auto pageField = [](const std::string& value) { return R"({"Z.R":{"NAME":)" + value + "}}"; };
  // The same limit is tried at all four places, although the maps around the value differ in
  // number. This pins that levels are counted from the field's own value and not from the start of
  // the text.
  const int most = project_file::kFieldDepth;
  const std::string deepDevice = deviceHolding(Nested(50000));
  const std::string deepPages = deviceFlag(Nested(100000));
  struct Case {
    const char* name;
    std::string plaintext;
    bool accepted;
  };
  // In this form a marker stands before, between and after the two records; the older forms below
  // are bare JSON without markers.
  const auto current = [&](const std::string& devices, const std::string& pages) {
    return marker + devices + marker + pages + marker;
  };
  // Older forms are either the device tree alone or a map with DEV and TS. The last case puts the
  // deep text in a member that is neither of these, so the bound must hold for the whole text and
  // not just for the records taken from it.
  const Case cases[] = {
      {"current form", current(tree, "{}"), true},
      {"tree record nested deep", current(deepDevice, "{}"), false},
      {"parameter holding lists of lists", current(parameterHolding(Nested(2)), "{}"), true},
      {"parameter at the most levels", current(parameterHolding(Nested(most)), "{}"), true},
      {"parameter past them", current(parameterHolding(Nested(most + 1)), "{}"), false},
      {"parameter far past them", current(parameterHolding(Nested(100000)), "{}"), false},
      {"lists of maps at the most levels", current(parameterHolding(ListsOfMaps(most)), "{}"), true},
      {"lists of maps past them", current(parameterHolding(ListsOfMaps(most + 1)), "{}"), false},
      {"device member at the most levels", current(deviceHolding(Nested(most)), "{}"), true},
      {"device member past them", current(deviceHolding(Nested(most + 1)), "{}"), false},
      {"device flag at the most levels", current(tree, deviceFlag(Nested(most))), true},
      {"device flag past them", current(tree, deviceFlag(Nested(most + 1))), false},
      {"page field at the most levels", current(tree, pageField(Nested(most))), true},
      {"page field past them", current(tree, pageField(Nested(most + 1))), false},
      {"pages nested deep", current(tree, deepPages), false},
      {"oldest form, tree alone", tree, true},
      {"oldest form nested deep", deepDevice, false},
      {"map form", R"({"DEV":)" + tree + R"(,"TS":{}})", true},
      {"map form with deep pages", R"({"DEV":)" + tree + R"(,"TS":)" + deepPages + "}", false},
      {"map form with a deep extra member", R"({"DEV":)" + tree + R"(,"TS":{},"X":)" + Nested(100000) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer t;
    t.start();
    const std::string message = Message([&] { project_file::Read(QByteArray::fromStdString(c.plaintext)); });
    // This is raw time, without the division that Millis makes, and it covers accepted and refused
    // texts alike.
    EXPECT_LT(t.elapsed(), 1000);
    if (c.accepted)
      EXPECT_EQ(message, "<accepted>");
    else
      EXPECT_NE(message, "<accepted>");
  }
}

// The reader holds an integer past 64 bits only as the nearest double, which would be saved
// as another number: such a file is refused, saying which number, while every number the
// records hold exactly is taken and written back as Python's json writes it.
TEST(InputBounds, IntegersPastSixtyFourBitsAreRefusedRatherThanRounded) {
  const std::string marker = kFileMarker;
  // The blanks after colons are deliberate: the same helper builds the input and the expected
  // output, which is compared letter by letter with what JsonText gives.
  const auto tree = [](const std::string& value) {
    return R"({"Z": {"R": {"D": {"CODE": "L", "INST": {"on": {"SET": )" + value + "}}}}}}";
  };
  const auto pages = [](const std::string& value) { return R"({"Z.R": {"NAME": )" + value + "}}"; };
  struct Case {
    const char* name;
    std::string plaintext;
    std::string refusal;  // empty: taken, and written back as `written`
    std::string written;
  };
  const std::string empty = tree("\"\"");
  // The whole numbers at the edge are 2^64 - 1 and -2^63; one step past either is refused by name.
  // Decimals follow other rules: 100000000000000000000.0 is taken and written as 1e+20, 1e-400
  // sinks to 0.0, and 1e400 is an overflow. Digits inside quotes are text and stay as they are,
  // however many there are.
  const Case cases[] = {
      {"the largest whole numbers",
       marker + tree("[18446744073709551615, -9223372036854775808, -0]") + marker + "{}" + marker, "",
       tree("[18446744073709551615, -9223372036854775808, 0]")},
      {"decimals beside a long text of digits",
       marker + tree(R"([1E5, 1.0e16, 100000000000000000000.0, 1e-400, "123456789012345678901234567890"])") + marker +
           "{}" + marker,
       "", tree(R"([100000.0, 1e+16, 1e+20, 0.0, "123456789012345678901234567890"])")},
      {"one past the largest", marker + tree("18446744073709551616") + marker + "{}" + marker,
       "the integer 18446744073709551616 is past 64 bits", ""},
      {"one below the smallest", marker + tree("[1.5, -9223372036854775809]") + marker + "{}" + marker,
       "the integer -9223372036854775809 is past 64 bits", ""},
      {"in the pages record", marker + empty + marker + pages("123456789012345678901234567890") + marker,
       "the integer 123456789012345678901234567890 is past 64 bits", ""},
      {"in an older form", R"({"DEV": )" + empty + R"(, "TS": )" + pages("[[99999999999999999999]]") + "}",
       "the integer 99999999999999999999 is past 64 bits", ""},
      {"past a double's range", marker + tree("1e400") + marker + "{}" + marker, "number overflow", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = Message([&] {
      const project_file::Content content = project_file::Read(QByteArray::fromStdString(c.plaintext));
      // Reached only when Read does not throw, which is why the refused cases can leave `written`
      // empty.
      EXPECT_EQ(JsonText(content.devices), c.written);
    });
    if (c.refusal.empty())
      EXPECT_EQ(message, "<accepted>");
    else
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
  }
}

TEST(InputBounds, ProjectTreeCountsAreBounded) {
  struct Case {
    const char* name;
    int zones, rooms, devices;
    const char* message;
  };
  // Rooms are counted over the whole tree, not per zone: five zones of 10,000 reach 50,000 and
  // pass, while 50,001 in one zone fail. Devices are likewise summed over ten rooms.
  const Case cases[] = {
      {"rooms at the bound", 5, project_file::kMaxRooms / 5, 0, ""},
      {"rooms over it", 1, project_file::kMaxRooms + 1, 0, "more than 50000 rooms"},
      {"devices at the bound", 1, 10, project_file::kMaxDevices / 10, ""},
      {"devices over it", 1, 1, project_file::kMaxDevices + 1, "more than 500000 devices"},
  };
  Ordered device = Ordered::parse(R"({"CODE":"L","INST":{}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ordered tree = Ordered::object();
    for (int z = 0; z < c.zones; ++z) {
      // Both references point into the tree being built. Each is used only until the next key is
      // added to the map that holds it, so growth of that map cannot leave it dangling while in
      // use.
      Ordered& zone = tree["Z" + std::to_string(z)] = Ordered::object();
      for (int r = 0; r < c.rooms; ++r) {
        Ordered& room = zone["R" + std::to_string(r)] = Ordered::object();
        for (int d = 0; d < c.devices; ++d) room["D" + std::to_string(d)] = device;
      }
    }
    const std::string message = Message([&] { project_file::CheckTree(tree); });
    if (!*c.message)
      EXPECT_EQ(message, "<accepted>");
    else
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// Of several faults the first in the tree's order is the one reported, whether it lies in a
// room's devices or in the zones and rooms themselves.
TEST(InputBounds, TheFirstFaultOfALargeTreeIsReported) {
  const auto tree = [] {
    Ordered tree = Ordered::object();
    const Ordered device = Ordered::parse(R"({"CODE":"L","INST":{"on":{"SET":"1/1/1"}}})");
    // This gives 4 x 60 x 5 = 1200 devices, with zones, rooms and devices in rising order of
    // number. That order decides which fault below counts as first.
    for (int z = 0; z < 4; ++z)
      for (int r = 0; r < 60; ++r)
        for (int d = 0; d < 5; ++d)
          tree["Z" + std::to_string(z)]["R" + std::to_string(r)]["D" + std::to_string(d)] = device;
    return tree;
  };
  struct Case {
    const char* name;
    std::function<void(Ordered&)> damage;
    const char* message;
  };
  // Several cases do the later damage first, so the order in which the faults were made cannot
  // explain the one reported. In the third, Z2 is no zone at all, yet the fault deep inside Z1
  // comes before it and must win.
  const Case cases[] = {
      {"two rooms' devices",
       [](Ordered& t) {
         t["Z3"]["R50"]["D1"] = "text";
         t["Z1"]["R7"]["D4"].erase("CODE");
       },
       "device 'Z1.R7.D4' has no CODE text"},
      {"a parameter late, a device early",
       [](Ordered& t) {
         t["Z0"]["R59"]["D0"]["INST"]["on"]["SET"] = 5;
         t["Z0"]["R2"]["D3"]["INST"] = Ordered::array();
       },
       "device 'Z0.R2.D3' has no INST map"},
      {"a room's device before a zone",
       [](Ordered& t) {
         t["Z2"] = "not a zone";
         t["Z1"]["R30"]["D2"]["INST"]["on"]["SET"] = Ordered::object();
       },
       "parameter 'Z1.R30.D2.on': 'SET' is a map"},
      {"values of other kinds pass, a parameter that is no map does not",
       [](Ordered& t) {
         // A map is accepted here because it lies inside a list; in the case above, a map standing
         // directly as SET is the fault.
         t["Z0"]["R1"]["D1"]["INST"]["on"]["SET"] = Ordered::parse(R"([1, [true, null], {"a": 1.5}])");
         t["Z0"]["R1"]["D2"]["INST"]["on"]["STATE"] = false;
         t["Z3"]["R9"]["D0"]["INST"]["on"] = 7;
       },
       "parameter 'Z3.R9.D0.on' is not a map"},
      {"a room before later devices",
       [](Ordered& t) {
         t["Z1"]["R3"] = Ordered::array();
         t["Z3"]["R0"]["D0"] = 1;
       },
       "room 'Z1.R3' is not a map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh tree, and it is checked once before the damage, so the message
    // afterwards can come only from that damage.
    Ordered t = tree();
    EXPECT_EQ(Message([&] { project_file::CheckTree(t); }), "<accepted>");
    c.damage(t);
    EXPECT_EQ(Message([&] { project_file::CheckTree(t); }), c.message);
  }
}

TEST(InputBounds, ZoneListOfTwentyThousandIsQuick) {
  Ordered devices = Ordered::object();
  QStringList zones;
  for (int i = 0; i < 20000; ++i) {
    devices["old" + std::to_string(i)]["R"] = Ordered::object();
    // Only the even old zones are listed, mixed in among the new ones: 10,000 kept and 20,000 new
    // make the 30,000 expected below, and the 10,000 odd ones must go.
    if (i % 2 == 0) zones.append(QStringLiteral("old%1").arg(i));
    zones.append(QStringLiteral("new%1").arg(i));
  }
  // Searching the whole list anew for each zone could take 20,000 x 30,000 = 600 million
  // comparisons, which is the kind of growth this limit is there to catch.
  EXPECT_LT(Millis([&] { link_message::SyncZones(devices, zones); }), 1000);
  // An ASSERT, because the iterator steps below would run past the end of a shorter map.
  ASSERT_EQ(devices.size(), 30000u);
  // Kept zones first in their own order with their content, then the new ones in list order.
  auto it = devices.begin();
  EXPECT_EQ(it.key(), "old0");
  EXPECT_TRUE(it.value().contains("R"));
  EXPECT_EQ((++it).key(), "old2");
  // Positions 0 to 9999 belong to the kept zones, so the first new one stands at 10000.
  EXPECT_EQ(std::next(devices.begin(), 10000).key(), "new0");
  EXPECT_EQ(std::prev(devices.end()).key(), "new19999");
}

TEST(InputBounds, ReconcilingTwentyThousandRoomsIsQuick) {
  Ordered devices = Ordered::object();
  Ordered stored = Ordered::object();
  QByteArray store;
  for (int z = 0; z < 200; ++z)
    for (int r = 0; r < 100; ++r) {
      // Every room name stands in every zone: each title after the first is made longer.
      devices["Zone" + std::to_string(z)]["Room" + std::to_string(r)]["Lamp"] = Ordered::object();
      const std::string key = "Zone" + std::to_string(z) + ".Room" + std::to_string(r);
      // Only the first room of each zone has a stored page, 200 in all. The other 19,800 must be
      // given a page and a title of their own.
      if (r == 0) stored[key] = {{"NAME", "N" + std::to_string(z)}, {"VIS", "no"}, {"DEV", {{"Lamp", "no"}}}};
      // The separator goes between entries only, so the store does not begin with an empty one.
      if (!store.isEmpty()) store += "{PIC}";
      store += QByteArray::fromStdString(key) + "{FILE}png";
    }
  pages_record::Reconciled into;
  EXPECT_LT(Millis([&] { pages_record::Reconcile(devices, stored, store, into); }), 1000);
  EXPECT_EQ(into.keys.size(), 20002);
  EXPECT_EQ(into.pictures.Size(), 20000);
  EXPECT_EQ(into.pages["Zone0.Room1"]["NAME"], "Room1");
  // Zone0 comes first and takes the bare name; Zone3, with three zones before it that also hold a
  // Room1, gets a 3.
  EXPECT_EQ(into.pages["Zone3.Room1"]["NAME"], "Room1 3");
  // A stored title and the stored device flag must come through unchanged.
  EXPECT_EQ(into.pages["Zone3.Room0"]["NAME"], "N3");
  EXPECT_EQ(into.pages["Zone3.Room0"]["DEV"]["Lamp"], "no");
}

TEST(InputBounds, TitlesOfReplacedPagesAreFreedAgain) {
  // "A.B" + "C" and "A" + "B.C" join to one key: the later room's page replaces the earlier,
  // whose title is then free for the room after them.
  const Ordered devices = Ordered::parse(R"({"A.B":{"C":{}},"A":{"B.C":{}},"X":{"C":{}}})");
  pages_record::Reconciled into;
  // With no stored pages and an empty picture store, the titles can come only from the names of
  // the rooms.
  pages_record::Reconcile(devices, Ordered::object(), QByteArray(), into);
  EXPECT_EQ(into.pages["A.B.C"]["NAME"], "B.C");
  // If the replaced page still held the title "C", this room would have to take a longer one.
  EXPECT_EQ(into.pages["X.C"]["NAME"], "C");
}

TEST(InputBounds, WideLibrarySheetIsRefusedAtOnce) {
  QTemporaryDir dir;
  struct Case {
    int columns;
    const char* message;
  };
  // 256 columns is the widest sheet taken, and 2000 lies far enough past it for the time of the
  // refusal to matter.
  const Case cases[] = {{2000, "more than 256 columns"}, {256, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const QString path = dir.filePath(QStringLiteral("wide%1.xlsx").arg(c.columns));
    const auto made = testing_support::Python(testing_support::SourcePath("tests/peers/make_wide_sheet.py"),
                                              {QString::number(c.columns), QStringLiteral("40"), path});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    std::string message;
    // Making the sheet is left out of the timing. Message sits inside Millis, so the exception is
    // caught within the timed call and its text comes out through the captured variable.
    EXPECT_LT(Millis([&] { message = Message([&] { Xlsx(path, QStringLiteral("DEVICES")); }); }), 1000);
    if (!*c.message)
      EXPECT_EQ(message, "<accepted>");
    else
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(InputBounds, BoundedReadTakesWhatTheFileHolds) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    qint64 size, bound;
    bool read;
  };
  // The bound itself is allowed, so 10 bytes against 10 are read and 11 are not. The last case
  // sets a 300,000-byte file against a bound of 256 x 1048576 bytes, to show up a reader that
  // reserves the bound.
  const Case cases[] = {
      {"empty", 0, 10, true},
      {"under the bound", 9, 10, true},
      {"at the bound", 10, 10, true},
      {"over it", 11, 10, false},
      {"large under a larger bound", 300000, 256LL << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(dir.filePath(QString::fromLatin1(c.name)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes(int(c.size), 'q');
    // Neighbouring bytes differ, and the pattern repeats only every 256 bytes, so a block that is
    // shifted or read twice shows up in the comparison.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    file.write(bytes);
    // Writing leaves the position at the end of the file; without this step there would be nothing
    // left to read.
    file.seek(0);
    const std::optional<QByteArray> got = ReadAtMost(file, c.bound);
    ASSERT_EQ(got.has_value(), c.read);
    if (got) {
      EXPECT_EQ(*got, bytes);
      // Memory for the file, not for the bound.
      EXPECT_LE(got->capacity(), c.size + 1);
    }
  }
  // A device without a size (a pipe) is read in steps up to the bound.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Twelve bytes fit in the pipe's own buffer, so the write returns although nobody is reading
  // yet. The write end is closed next, as the reader would otherwise wait for more instead of
  // meeting the end.
  ASSERT_EQ(::write(fds[1], "abcdefghijkl", 12), 12);
  ::close(fds[1]);
  QFile pipe;
  // The handle passes to the QFile, which closes the read end itself.
  ASSERT_TRUE(pipe.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  // The pipe holds 12 bytes, one more than allowed, and the excess can be noticed only by reading.
  EXPECT_FALSE(ReadAtMost(pipe, 11).has_value());
  QBuffer buffer;
  buffer.setData("abc");
  buffer.open(QIODevice::ReadOnly);
  EXPECT_EQ(ReadAtMost(buffer, 3), QByteArray("abc"));
}

}  // namespace
