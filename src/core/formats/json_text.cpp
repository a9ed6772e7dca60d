#include "core/formats/json_text.h"

#include <cstring>

#include "core/formats/record_text.h"

namespace {

void PutString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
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
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Numbers, booleans and null: the library's own form is Python's for every value a parsed
// JSON text can hold.
void PutScalar(std::string& out, const Ordered& value) { out += value.dump(); }

}  // namespace

std::string JsonText(const Ordered& value) {
  std::string out;
  WriteRecord(out, value, PutString, PutScalar);
  return out;
}
