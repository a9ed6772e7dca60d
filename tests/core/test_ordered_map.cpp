// The map under the ordered records, beside a plain list of members searched one by one: the
// same members in the same order after every step, small maps and indexed ones alike.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/state.h"

namespace {

using Members = std::vector<std::pair<std::string, int>>;
using IntMap = ordered_detail::Map<std::string, int, void, void>;

std::size_t Find(const Members& list, std::string_view key) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].first == key) return i;
  return list.size();
}

void ExpectSame(const IntMap& map, const Members& list, const std::vector<std::string>& keys) {
  ASSERT_EQ(map.size(), list.size());
  std::size_t i = 0;
  for (const auto& member : map) {
    EXPECT_EQ(member.first, list[i].first);
    EXPECT_EQ(member.second, list[i].second);
    ++i;
  }
  for (const std::string& key : keys) {
    const std::size_t at = Find(list, key);
    const auto found = map.find(key);
    if (at == list.size()) {
      EXPECT_TRUE(found == map.end()) << key;
      EXPECT_EQ(map.count(std::string_view(key)), 0u);
    } else {
      ASSERT_TRUE(found != map.end()) << key;
      EXPECT_EQ(found - map.begin(), static_cast<std::ptrdiff_t>(at)) << key;
      EXPECT_EQ(map.at(key), list[at].second);
    }
  }
}

}  // namespace

// Random steps over a few keys (maps that stay small and ones that grow past the size at
// which they are indexed, then shrink below it again) and over many.
TEST(OrderedMap, EveryStepLeavesTheMembersOfAPlainList) {
  for (const int keyCount : {6, 12, 40, 3000}) {
    SCOPED_TRACE(keyCount);
    std::vector<std::string> keys;
    for (int k = 0; k < keyCount; ++k) keys.push_back(k % 3 ? "key" + std::to_string(k) : std::to_string(k * 7919));
    keys.push_back("");
    std::mt19937 random(static_cast<unsigned>(keyCount));
    IntMap map;
    Members list;
    const int steps = keyCount < 100 ? 3000 : 30000;
    for (int step = 0; step < steps; ++step) {
      const std::string& key = keys[random() % keys.size()];
      const int value = static_cast<int>(random() % 1000);
      const std::size_t at = Find(list, key);
      switch (random() % 9) {
        case 0:
        case 1: {  // a key met again keeps its place and its value
          const auto done = map.emplace(key, value);
          EXPECT_EQ(done.second, at == list.size());
          if (at == list.size()) list.emplace_back(key, value);
          break;
        }
        case 2:
        case 3: {  // ... or keeps its place and takes the new value
          map.insert_or_assign(std::string(key), value);
          if (at == list.size())
            list.emplace_back(key, value);
          else
            list[at].second = value;
          break;
        }
        case 4:
          map[key] += 1;
          if (at == list.size())
            list.emplace_back(key, 1);
          else
            list[at].second += 1;
          break;
        case 5:
          EXPECT_EQ(map.erase(key), at == list.size() ? 0u : 1u);
          if (at != list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 6:
          if (!list.empty()) {
            const std::size_t first = random() % list.size();
            const std::size_t last = first + random() % (list.size() - first + 1) / 4;
            const auto next = map.erase(map.begin() + static_cast<std::ptrdiff_t>(first),
                                        map.begin() + static_cast<std::ptrdiff_t>(last));
            EXPECT_EQ(next - map.begin(), static_cast<std::ptrdiff_t>(first));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
                       list.begin() + static_cast<std::ptrdiff_t>(last));
          }
          break;
        case 7:
          map.reserve(random() % (2 * static_cast<std::size_t>(keyCount)));
          break;
        case 8:
          if (random() % 50 == 0) {
            map.clear();
            list.clear();
          } else {
            // A copy holds the same and goes its own way.
            IntMap copy = map;
            copy["a key of the copy only"] = 1;
            EXPECT_FALSE(copy == map);
            EXPECT_EQ(map.count("a key of the copy only"), 0u);
          }
          break;
      }
      if (step % (keyCount < 100 ? 1 : 997) == 0) ExpectSame(map, list, keys);
    }
    ExpectSame(map, list, keys);
  }
}

// Records over the map: comparisons follow the member order, and a record moved out leaves
// an empty one that takes members again.
TEST(OrderedMap, RecordsCompareInMemberOrder) {
  const Ordered a = Ordered::parse(R"({"x": 1, "y": 2})");
  const Ordered b = Ordered::parse(R"({"y": 2, "x": 1})");
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == Ordered::parse(R"({"x": 1, "y": 2})"));
  EXPECT_TRUE(a < b);
  Ordered big = Ordered::object();
  for (int i = 0; i < 100; ++i) big["k" + std::to_string(i)] = i;
  Ordered moved = std::move(big);
  EXPECT_EQ(moved["k99"], 99);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_TRUE(moved.contains("k5"));
  EXPECT_FALSE(moved.contains("k100"));
  moved.erase("k5");
  EXPECT_FALSE(moved.contains("k5"));
  EXPECT_EQ(moved.begin().key(), "k0");
  EXPECT_EQ(std::next(moved.begin(), 5).key(), "k6");
}
