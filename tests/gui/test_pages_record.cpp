// The reconciliation of the pages record with the project, and the picture store's two ends.

#include <gtest/gtest.h>

#include <memory>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/model/pages_record.h"
#include "gui/kit/appearance.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"
#include "gui/shell/scale.h"

using pages_record::Pack;
using pages_record::Reconcile;
using pages_record::Reconciled;

namespace {

Ordered J(const char* text) { return Ordered::parse(text); }

// The defaults stand for an empty pages record and an empty picture store, so a test passes just
// the input it is about.
Reconciled Rec(const Ordered& devices, const Ordered& pages = Ordered::object(), const QByteArray& store = {}) {
  Reconciled r;
  Reconcile(devices, pages, store, r);
  return r;
}

// The links are keyed by the strings "1" to "10", inserted in numeric order, so this is a map of
// ten empty strings and not an array.
Ordered TenEmptyLinks() {
  Ordered links = Ordered::object();
  for (int i = 1; i <= 10; ++i) links[std::to_string(i)] = "";
  return links;
}

// A zone without rooms adds no page of its own, so two empty zones leave just the camera page and
// the favourites page.
TEST(PagesRecord, ProjectWithoutRoomsGivesTheTwoFixedPages) {
  const Reconciled r = Rec(J(R"({"Zone1": {}, "Zone2": {}})"));
  EXPECT_EQ(r.keys, (QStringList{"Камеры", "Избранное"}));
  EXPECT_EQ(r.pages["Камеры"], TenEmptyLinks());
  EXPECT_EQ(r.pages["Избранное"], J(R"({"NAME": "Избранное", "VIS": "yes", "DEV": {}})"));
}

TEST(PagesRecord, DefaultsForAnEmptyPagesRecord) {
  const Reconciled r = Rec(J(R"({"Zone1": {"Кухня": {"L1": {}, "L2": {}}, "Bad": {}}, "Этаж": {"Кухня": {"T": {}}}})"));
  EXPECT_EQ(r.keys, (QStringList{"Zone1.Кухня", "Zone1.Bad", "Этаж.Кухня", "Камеры", "Избранное"}));
  // A room page flags its devices by bare name, "L1", while the favourites page below flags the
  // same device by its full path, "Zone1.Кухня.L1".
  EXPECT_EQ(r.pages["Zone1.Кухня"], J(R"({"NAME": "Кухня", "VIS": "yes", "DEV": {"L1": "yes", "L2": "yes"}})"));
  EXPECT_EQ(r.pages["Zone1.Bad"], J(R"({"NAME": "Bad", "VIS": "yes", "DEV": {}})"));
  // Zone1 has already taken the title "Кухня", so this room gets its zone appended. The zone name
  // does not contain "Zone", so nothing is cut from it.
  EXPECT_EQ(r.pages["Этаж.Кухня"]["NAME"], "Кухня Этаж");
  EXPECT_EQ(r.pages["Избранное"]["DEV"],
            J(R"({"Zone1.Кухня.L1": "yes", "Zone1.Кухня.L2": "yes", "Этаж.Кухня.T": "yes"})"));
  // Page order is the record's own order too.
  QStringList order;
  // Walking the record checks its own insertion order, which lookups by key would not notice.
  for (auto it = r.pages.begin(); it != r.pages.end(); ++it) order.append(Q(it.key()));
  EXPECT_EQ(order, r.keys);
}

TEST(PagesRecord, SameRoomNamesGetTheZoneInTheirTitle) {
  const Reconciled r = Rec(J(R"({"Zone1": {"Кухня": {}}, "Zone2": {"Кухня": {}}, "Zone3": {"Кухня": {}}})"));
  EXPECT_EQ(r.pages["Zone1.Кухня"]["NAME"], "Кухня");
  // The bare title is taken, so "Кухня Zone2" loses the word "Zone" and becomes "Кухня 2".
  EXPECT_EQ(r.pages["Zone2.Кухня"]["NAME"], "Кухня 2");
  EXPECT_EQ(r.pages["Zone3.Кухня"]["NAME"], "Кухня 3");
}

TEST(PagesRecord, ZoneWordLeavesTheSecondTitleInOnePass) {
  // The text of each later title as (room + " " + zone).replace("Zone", "") gives it.
  struct Case {
    const char* zone;
    const char* title;
  };
  // "ZoZonene" loses its inner "Zone", and the "Zone" that the remaining halves form is not
  // searched again. "ZoneZone" loses both words and keeps the trailing blank. "Этаж Zone 2" keeps
  // the blanks on both sides of the gap, hence two in a row.
  const Case cases[] = {
      {"ZoZonene", "Кухня Zone"}, {"ZoneZone", "Кухня "}, {"Zon", "Кухня Zon"}, {"Этаж Zone 2", "Кухня Этаж  2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    // Zone1 has to come first: its room claims the bare title, which forces the zone under test to
    // take the longer one.
    Ordered devices = J(R"({"Zone1": {"Кухня": {}}})");
    devices[c.zone]["Кухня"] = Ordered::object();
    const Reconciled r = Rec(devices);
    EXPECT_EQ(r.pages[std::string(c.zone) + ".Кухня"]["NAME"], c.title);
  }
}

TEST(PagesRecord, StoredPagesKeepTitlesVisibilityFlagsAndCameras) {
  const Ordered devices = J(R"({"Zone1": {"A": {"L": {}, "New": {}}, "B": {"X": {}}}})");
  const Ordered stored = J(R"({
      "Zone1.B": {"NAME": "A", "VIS": "no", "DEV": {"X": "no", "Gone": "no"}},
      "Zone1.Gone": {"NAME": "G", "VIS": "no", "DEV": {}},
      "Zone1.A": {"NAME": "Mine", "VIS": "no", "DEV": {"L": "no", "Old": "no"}},
      "Камеры": {"1": "rtsp://a", "2": ""},
      "Избранное": {"NAME": "Fav", "VIS": "no", "DEV": {"Zone1.A.L": "no", "Zone1.A.Old": "no"}}})");
  const Reconciled r = Rec(devices, stored);
  // The stored record lists B before A, but the order follows the project tree, with the two fixed
  // pages last.
  EXPECT_EQ(r.keys, (QStringList{"Zone1.A", "Zone1.B", "Камеры", "Избранное"}));
  // The flags are merged per device: "L" keeps its stored "no", "New" has no stored flag and gets
  // "yes", and "Old" is dropped because the project has no such device.
  EXPECT_EQ(r.pages["Zone1.A"], J(R"({"NAME": "Mine", "VIS": "no", "DEV": {"L": "no", "New": "yes"}})"));
  EXPECT_EQ(r.pages["Zone1.B"], J(R"({"NAME": "A", "VIS": "no", "DEV": {"X": "no"}})"));
  // Stored camera links are taken as they are: two entries stay two and are not filled up to ten.
  EXPECT_EQ(r.pages["Камеры"], J(R"({"1": "rtsp://a", "2": ""})"));
  EXPECT_EQ(r.pages["Избранное"],
            J(R"({"NAME": "Fav", "VIS": "no", "DEV": {"Zone1.A.L": "no", "Zone1.A.New": "yes", "Zone1.B.X": "yes"}})"));
  EXPECT_FALSE(r.pages.contains("Zone1.Gone"));
}

TEST(PagesRecord, StoredTitleEqualToAnEarlierOneStays) {
  // The zone is appended only when a default title is made. Here Zone2's page has a stored title,
  // so it stays "Кухня" although Zone1's default is the same.
  const Reconciled r = Rec(J(R"({"Zone1": {"Кухня": {}}, "Zone2": {"Кухня": {}}})"),
                           J(R"({"Zone2.Кухня": {"NAME": "Кухня", "VIS": "yes", "DEV": {}}})"));
  EXPECT_EQ(r.pages["Zone2.Кухня"]["NAME"], "Кухня");
}

TEST(PagesRecord, PicturesOfExistingRoomsOnly) {
  const Ordered devices = J(R"({"Zone1": {"A": {}, "B": {}}})");
  // Pieces are separated by {PIC}, and {FILE} parts a piece's key from its bytes. The camera page
  // and Zone1.Gone are not rooms of the project, so their pieces are dropped.
  const QByteArray store =
      "Zone1.B{FILE}bbb{PIC}Камеры{FILE}ccc{PIC}Zone1.Gone{FILE}ggg{PIC}Zone1.A{FILE}aaa"
      "{PIC}Zone1.B{FILE}BBB";
  const Reconciled r = Rec(devices, Ordered::object(), store);
  // The order is that of the store, not of the project. Zone1.B occurs twice: it keeps its first
  // place but takes the later bytes, "BBB".
  EXPECT_EQ(r.pictures.Keys(), (QStringList{"Zone1.B", "Zone1.A"}));
  EXPECT_EQ(r.pictures.Value("Zone1.B"), "BBB");
  EXPECT_EQ(r.pictures.Value("Zone1.A"), "aaa");
  EXPECT_TRUE(Rec(devices).pictures.IsEmpty());
}

TEST(PagesRecord, PackingAndReadingBack) {
  PictureMap map;
  EXPECT_EQ(Pack(map), QByteArray());
  // The explicit length keeps the closing zero byte, at which a plain C string would end. The
  // packed size is then 7 for the key, 6 for {FILE} and 5 for the picture, 18 in total.
  map.Set("Zone1.A", QByteArray("\x89PNG\x00", 5));
  EXPECT_EQ(Pack(map), QByteArray("Zone1.A{FILE}\x89PNG\x00", 18));
  map.Set("Zone1.Б", "2");
  map.Set("Zone1.A", "1");  // a replaced picture keeps its place
  const QByteArray store = Pack(map);
  EXPECT_EQ(store, "Zone1.A{FILE}1{PIC}Zone1.Б{FILE}2");
  // Both rooms must exist in this project, because reading back drops pictures of unknown rooms.
  const Reconciled r = Rec(J(R"({"Zone1": {"A": {}, "Б": {}}})"), Ordered::object(), store);
  EXPECT_EQ(r.pictures.Keys(), map.Keys());
  EXPECT_EQ(r.pictures.Value("Zone1.Б"), "2");
}

TEST(PagesRecord, StoredDataOfTheWrongShapeFails) {
  const Ordered devices = J(R"({"Zone1": {"A": {"L": {}}}})");
  struct Case {
    const char* name;
    Ordered pages;
    QByteArray store;
  };
  // Each row spoils either the pages or the store and leaves the other empty, so the error can
  // come from one source. In the last row the key is an existing room, but {FILE} is absent.
  const Case cases[] = {
      {"room page not a map", J(R"({"Zone1.A": "x"})"), {}},
      {"room page without VIS", J(R"({"Zone1.A": {"NAME": "x"}})"), {}},
      {"favourites without NAME", J(R"({"Избранное": {"VIS": "yes"}})"), {}},
      {"cameras not a map", J(R"({"Камеры": []})"), {}},
      {"key not UTF-8", Ordered::object(), "\xff{FILE}x"},
      {"room piece without a picture", Ordered::object(), "Zone1.A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reconciled r;
    EXPECT_THROW(Reconcile(devices, c.pages, c.store, r), Error);
  }
}

// Ts.Check works on the main window's record and leaves it alone.
TEST(PagesRecord, CheckFillsTheEditorsCopies) {
  RESF = true;
  Scale scaleDialog;
  scale = &scaleDialog;
  Main main;
  window = &main;
  ::Ts editor;
  PROJECT.Devices = J(R"({"Zone1": {"A": {"L": {}}}})");
  PROJECT.Ts = J(R"({"Zone1.Old": {"NAME": "O", "VIS": "yes", "DEV": {}}})");
  PROJECT.Pics = "Zone1.A{FILE}png";
  const QStringList keys = editor.Check();
  EXPECT_EQ(keys, (QStringList{"Zone1.A", "Камеры", "Избранное"}));
  EXPECT_TRUE(editor.Ts_.contains("Zone1.A"));
  EXPECT_EQ(editor.Pics.Value("Zone1.A"), "png");
  // The reconciled keys no longer hold Zone1.Old, yet the project's record still does, so the
  // result went into the editor's copies alone.
  EXPECT_TRUE(PROJECT.Ts.contains("Zone1.Old"));
  EXPECT_EQ(PROJECT.Pics, "Zone1.A{FILE}png");
  // The globals point at objects on this test's stack and must be reset before those go out of
  // scope.
  window = nullptr;
  scale = nullptr;
}

}  // namespace
