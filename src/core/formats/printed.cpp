/*
 * Writes a record as Python's repr would. WriteRecord gets two callbacks from Printed, one for
 * texts and one for scalars, which append to the same output string. A text is first decoded into
 * code points, because both the choice of quotes and the escaping depend on whole characters, and
 * printable ones are then encoded as UTF-8 again.
 */
#include "core/formats/printed.h"

#include <QChar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/formats/record_text.h"
#include "core/formats/xlsx.h"  // NumberText: Python's float repr

namespace {

// Printable as Python counts it: every category but the "other" and separator ones,
// the plain blank excepted. QChar carries the Unicode 13.0 tables of Qt 5.15.
bool IsPrintable(char32_t c) {
  if (c == U' ') return true;
  switch (QChar::category(static_cast<uint>(c))) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
      return false;
    default:
      return true;
  }
}

// U+20AC takes the three-byte branch and gives E2 82 AC. The caller passes printable characters
// only, so surrogates do not get here.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendHex(std::string& out, const char* prefix, char32_t c, int digits) {
  // The longest text is a two-character prefix, eight digits and the final zero, 11 bytes in all.
  // The digit count is a minimum width; callers pick it by range, so it is also the exact one.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, static_cast<unsigned>(c));
  out += buf;
}

// Decodes UTF-8. A byte that does not start a well-formed sequence stands for the
// lone surrogate U+DC80 + byte, as Python's "surrogateescape" reads it, so that
// no input is lost and such bytes show escaped.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out += b;
      ++i;
      // 0xC0 and 0xC1 are left out because they could only start overlong forms. They, stray
      // continuation bytes and bytes above 0xF4 keep a length of 0 and fail below.
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07, min = 0x10000;
    }
    // The length is checked before any following byte is read, so a sequence cut off by the end of
    // the text fails without reading past it.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (p[i + k] & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 would give
    // the surrogate U+D800 and is refused too.
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok) {
      out += c;
      i += static_cast<size_t>(len);
    } else {
      // Only one byte is consumed, so the next one gets its own chance: E2 41 gives U+DCE2 and
      // then "A". The byte is at least 0x80 here, which keeps the result within U+DC80 to U+DCFF.
      out += static_cast<char32_t>(0xDC00 + b);
      ++i;
    }
  }
  return out;
}

void PrintText(std::string& out, const std::string& text) {
  const std::u32string chars = Decode(text);
  bool apostrophe = false, quote = false;
  for (char32_t c : chars) {
    if (c == U'\'') apostrophe = true;
    if (c == U'"') quote = true;
  }
  // Double quotes are used only when the text holds an apostrophe and no double quote. With both
  // present, single quotes enclose it and the apostrophes are escaped.
  const char32_t enclosing = (apostrophe && !quote) ? U'"' : U'\'';
  out += static_cast<char>(enclosing);
  for (char32_t c : chars) {
    // The other kind of quote needs no backslash and falls through to the plain branch.
    if (c == U'\\' || c == enclosing) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(out, "\\x", c, 2);
    } else if (c < 0x7F) {
      out += static_cast<char>(c);
    } else if (IsPrintable(c)) {
      AppendUtf8(out, c);
    } else if (c <= 0xFF) {
      AppendHex(out, "\\x", c, 2);
    } else if (c <= 0xFFFF) {
      AppendHex(out, "\\u", c, 4);
    } else {
      AppendHex(out, "\\U", c, 8);
    }
  }
  out += static_cast<char>(enclosing);
}

// Whole numbers, and what the library never holds, as Python prints them.
void PrintScalar(std::string& out, const Ordered& value) {
  switch (value.type()) {
    case Ordered::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    // Kept apart from the signed case, since a value above the signed 64-bit maximum would turn
    // negative there.
    case Ordered::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case Ordered::value_t::number_float:
      out += NumberText(value.get<double>());
      break;
    case Ordered::value_t::boolean:
      out += value.get<bool>() ? "True" : "False";
      break;
    default:  // null, discarded, binary
      out += "None";
      break;
  }
}

}  // namespace

std::string Printed(const Ordered& value) {
  std::string out;
  WriteRecord(out, value, PrintText, PrintScalar);
  return out;
}
