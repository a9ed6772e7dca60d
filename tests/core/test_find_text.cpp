// Finding the section markers in byte arrays: the index, -1 when absent, searches from offsets.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string_view>

#include "core/base/find_text.h"

TEST(FindText, IndexOfMarkers) {
  const std::string_view marker = "{FILE_VER3}";
  const QByteArray text = "{FILE_VER3}{\"a\": \"{FILE_VER\"}{FILE_VER3}pic{FILE_VER3}";
  struct Case {
    QByteArray text;
    std::string_view needle;
    int from, at;
  };
  const Case cases[] = {
      {text, marker, 0, 0},    // at the start
      {text, marker, 1, 29},   // past a partial match
      {text, marker, 29, 29},  // from its own place
      {text, marker, 30, 43},  // at the end
      {text, marker, 44, -1},        {text, marker, text.size(), -1}, {text, marker, text.size() + 1, -1},
      {"{FILE_VER3", marker, 0, -1},  // cut short
      {"", marker, 0, -1},           {"a{SPLIT}b", "{SPLIT}", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.constData() << " from " << c.from);
    EXPECT_EQ(IndexOf(c.text, c.needle, c.from), c.at);
  }
}
