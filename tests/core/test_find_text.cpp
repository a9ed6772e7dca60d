// Finding markers in large texts, beside std::string_view::find on the same texts.
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/find_text.h"

TEST(FindText, FindsWhatStringViewFindsAtEveryPlace) {
  std::mt19937 random(7);
  const std::string needles[] = {"{FILE_VER3}", "{SPLIT}", "{F", "ab", "aab", "{{{{{{{{{{{{{{{{{{{{x"};
  for (const std::string& needle : needles) {
    SCOPED_TRACE(needle);
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 18u, 31u, 33u, 64u, 100u, 1000u}) {
      // Texts of the needle's own bytes and their neighbours, so that partial matches abound.
      std::string text(size, ' ');
      for (char& c : text) c = static_cast<char>(needle[random() % needle.size()] + static_cast<int>(random() % 2));
      for (size_t at = 0; at + needle.size() <= size + 1; ++at) {
        std::string planted = text;
        if (at + needle.size() <= size) planted.replace(at, needle.size(), needle);
        for (size_t from : {size_t{0}, at, at + 1, size, size + 1}) {
          ASSERT_EQ(FindText(planted, needle, from), std::string_view(planted).find(needle, from))
              << "size " << size << " planted at " << at << " from " << from;
        }
      }
    }
  }
}

TEST(FindText, ShortNeedlesAndTheEmptyOne) {
  EXPECT_EQ(FindText("abc", ""), 0u);
  EXPECT_EQ(FindText("abc", "", 3), 3u);
  EXPECT_EQ(FindText("abc", "", 4), std::string_view::npos);
  EXPECT_EQ(FindText("abc", "c"), 2u);
  EXPECT_EQ(FindText("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(FindText(std::string(40, 'a') + "{FILE_VER3", "{FILE_VER3}"), std::string_view::npos);
}

// A text of megabytes is searched a range per thread: a needle across any range's edge, two
// needles in different ranges, and none at all.
TEST(FindText, LargeTextsFindTheFirstPlaceAcrossRanges) {
  std::mt19937 random(11);
  std::string text(3 * 1024 * 1024 + 77, ' ');
  for (char& c : text) c = static_cast<char>('A' + random() % 40);  // no "{" among them
  const std::string needle = "{FILE_VER3}";
  std::vector<size_t> places = {0, 1, text.size() - needle.size(), text.size() / 2};
  for (int threads = 2; threads <= 16; ++threads)
    for (int r = 1; r < threads; ++r)
      for (int shift = -12; shift <= 2; shift += 7) places.push_back(text.size() * r / threads + shift);
  EXPECT_EQ(FindText(text, needle), std::string_view::npos);
  for (const size_t at : places) {
    std::string planted = text;
    planted.replace(at, needle.size(), needle);
    const size_t later = std::min(at + 1000 * 1000, planted.size() - needle.size());
    planted.replace(later, needle.size(), needle);
    for (const size_t from : {size_t{0}, at, at + 1, later, later + 1})
      ASSERT_EQ(FindText(planted, needle, from), std::string_view(planted).find(needle, from))
          << "planted at " << at << " and " << later << ", from " << from;
  }
}
