// Records emptied bottom-up and released: large and small trees, lists and maps mixed, and a
// chain far deeper than any tree of ours; all null after, nothing left behind (the leak
// checker of the sanitizer build sees the rest).
#include <gtest/gtest.h>

#include <string>

#include "core/base/record_split.h"

namespace {

// Zones of rooms of devices, as a project tree is shaped.
Ordered Tree(int zones, int rooms, int devices) {
  Ordered tree = Ordered::object();
  for (int z = 0; z < zones; ++z)
    for (int r = 0; r < rooms; ++r)
      for (int d = 0; d < devices; ++d)
        tree["Z" + std::to_string(z)]["R" + std::to_string(r)]["D" + std::to_string(d)] = {{"CODE", "light"},
                                                                                           {"INST", Ordered::object()}};
  return tree;
}

}  // namespace

TEST(RecordSplit, ReleasedRecordsAreNull) {
  Ordered large = Tree(2, 100, 3);
  Ordered small = Tree(1, 1, 1);
  Ordered text = "text";
  // The chain is built in a loop, as a parser would refuse it.
  Ordered mixed = Ordered::parse(R"({"a": [1, [2, {"b": [3, {}]}], {"c": "d"}], "e": {"f": [[], [[]]]}, "g": "h"})");
  Ordered chain = Ordered::object();
  Ordered* at = &chain;
  for (int depth = 0; depth < 5000; ++depth) {
    (*at)["x"] = "text long enough to be kept apart from its string";
    at = &(*at)[depth % 2 ? "m" : "l"];
    if (depth % 2) *at = Ordered::array({Ordered::object()}), at = &(*at)[0];
  }
  Ordered wide = Tree(2, 100, 3);
  wide["Z0"]["R0"]["D0"]["INST"] = std::move(chain);
  for (Ordered* record : {&large, &small, &text, &mixed, &wide}) {
    record_split::Release(*record);
    EXPECT_TRUE(record->is_null());
  }
}
