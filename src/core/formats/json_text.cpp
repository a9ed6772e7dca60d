#include "core/formats/json_text.h"

#include <cstring>
#include <vector>

#include "core/base/parallel.h"
#include "core/base/record_split.h"

#include "core/formats/record_text.h"

namespace {

// Whether a byte of a text is written other than as itself (or may start the marker).
bool Special(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '{'; }

void PutString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of bytes that stand for themselves go out in one piece.
    size_t run = i;
    while (run < n && !Special(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text, i, run - i);
    if (run == n) break;
    i = run;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '{':
        if (text.compare(i, kFileMarkerSize, kFileMarker) == 0) out += "\\u007b";
        else out += '{';
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
    ++i;
  }
  out += '"';
}

// Numbers, booleans and null: the library's own form is Python's for every value a parsed
// JSON text can hold.
void PutScalar(std::string& out, const Ordered& value) { out += value.dump(); }

}  // namespace

std::string JsonText(const Ordered& value) {
  std::string out;
  // A large record is written a piece at a time on the workers, then framed here in order.
  const std::vector<const Ordered*> pieces =
      parallel::Threads() > 1 ? record_split::Split(value, record_split::Enough()) : std::vector<const Ordered*>();
  if (pieces.empty()) {
    WriteRecord(out, value, PutString, PutScalar);
    return out;
  }
  std::vector<std::string> texts(pieces.size());
  parallel::For(pieces.size(), [&](std::size_t i) { WriteRecord(texts[i], *pieces[i], PutString, PutScalar); });
  std::size_t total = 0;
  for (const std::string& text : texts) total += text.size();
  out.reserve(total + total / 16);
  // The frame meets the pieces in the order they were split off.
  std::size_t next = 0;
  WriteRecord(out, value, PutString, PutScalar, [&](std::string& to, const Ordered& at) {
    if (next == pieces.size() || &at != pieces[next]) return false;
    to += texts[next++];
    return true;
  });
  return out;
}
