#pragma once
// JSON texts read into ordered records: members in the order of the text; a key met again
// keeps its first position and takes the last value (as Python's json does).

#include <cstddef>

#include "core/base/state.h"

namespace ordered_parse {

// Bytes that may be read past the end of a text without a copy being made first.
inline constexpr std::size_t kSlack = 64;

// Nesting of arrays and objects allowed when the caller names no shape of its own: far more
// than any record of ours, far less than what would exhaust the stack of a writer.
inline constexpr int kMaxDepth = 256;

// The value of one JSON text (a leading UTF-8 byte-order mark is passed over). `readable`
// is how many bytes from `data` on may be read: with at least kSlack past `size` the text is
// read in place, else it is copied once. Throws Error for anything that is not valid UTF-8 JSON,
// for arrays or objects nested more than `maxDepth` deep (the top value is depth 1), and for a
// number a record cannot hold as written (an integer past 64 bits, a decimal past a double's
// range), naming it, rather than keep it changed.
Ordered Parse(const char* data, std::size_t size, std::size_t readable, int maxDepth = kMaxDepth);
inline Ordered Parse(const char* data, std::size_t size) { return Parse(data, size, size); }

}  // namespace ordered_parse
