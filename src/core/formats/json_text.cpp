#include "core/formats/json_text.h"

#include <cmath>

#include "core/base/trace.h"
#include "core/formats/record_text.h"
#include "core/formats/xlsx.h"  // NumberText: Python's float repr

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
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '{':
        if (text.compare(i, kFileMarkerSize, kFileMarker) == 0)
          out += "\\u007b";
        else
          out += '{';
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

// Numbers as Python's json writes them: whole ones as their digits, the others as its float
// repr, the shortest text that reads back the same (the JSON library's own writes 1e+15 for
// 1000000000000000.0, and at times a digit more than needed); true, false and null as
// themselves.
void PutScalar(std::string& out, const Ordered& value) {
  if (!value.is_number_float()) {
    out += value.dump();
    return;
  }
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw Error(QStringLiteral("%1 is no JSON number").arg(number));
  out += NumberText(number);
}

}  // namespace

std::string JsonText(const Ordered& value) {
  std::string out;
  WriteRecord(out, value, PutString, PutScalar);
  return out;
}
