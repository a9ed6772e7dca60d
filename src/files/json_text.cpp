/*
 * Writes a JSON value as one line of text with a space after each comma and colon, as in {"a": [1,
 * 2]}. Put calls itself for nested values and appends to a single string, while keys and string
 * values both go through PutString.
 */
#include "files/json_text.h"

#include <cstring>

namespace {

void PutString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be taken for
    // control characters.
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

void Put(std::string& out, const Ordered& value) {
  switch (value.type()) {
    case Ordered::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        PutString(out, it.key());
        out += ": ";
        Put(out, it.value());
      }
      out += '}';
      break;
    }
    case Ordered::value_t::array: {
      out += '[';
      bool first = true;
      for (const Ordered& element : value) {
        if (!first) out += ", ";
        first = false;
        Put(out, element);
      }
      out += ']';
      break;
    }
    case Ordered::value_t::string:
      PutString(out, value.get_ref<const std::string&>());
      break;
    default:
      // Numbers, booleans and null: the library's own form is Python's for every value a
      // parsed JSON text can hold.
      out += value.dump();
  }
}

}  // namespace

std::string JsonText(const Ordered& value) {
  std::string out;
  Put(out, value);
  return out;
}
