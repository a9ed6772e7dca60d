#pragma once
// Finding the section markers in plaintexts and messages of many megabytes, most of them
// pictures and JSON: a vector filter on the marker's first two bytes, then a comparison.

#include <QByteArray>
#include <cstddef>
#include <string_view>

// Where `needle` first stands in `text` from `from` on, or npos.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0);

// The same in a byte array, as its index: -1 when the needle is not there.
int IndexOf(const QByteArray& text, std::string_view needle, int from);
