/*
 * Converts between bytes and text without ever substituting a replacement character: the decoders
 * return no text at all on the first bad byte, and the encoder throws. Both cp1251 directions
 * share one table, indexed by byte minus 0x80, so they cannot drift apart.
 */
#include "core/formats/text_codes.h"

#include "core/base/trace.h"

namespace {
// Code points of the bytes 0x80 to 0xFF; 0 marks the one byte without a character (0x98).
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

std::optional<QString> StrictUtf8(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
  const int n = bytes.size();
  int i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      text.append(QChar(c));
      ++i;
      continue;
    }
    int length = 0;
    char32_t cp = 0;
    // Only the second byte has a narrower range after some lead bytes; the later ones take the
    // full continuation range.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // 0xC0 and 0xC1 are left out because they could only encode characters below 0x80 in overlong
    // form.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      cp = c & 0x0F;
      // A smaller second byte would encode a value below 0x800, which fits in two bytes.
      if (c == 0xE0) low = 0xA0;
      // From 0xA0 on, the sequence would encode the surrogates U+D800 to U+DFFF.
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      cp = c & 0x07;
      // 0x90 keeps out values below 0x10000; 0x8F below caps the result at U+10FFFF.
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    // Has to come before the continuation bytes are read.
    if (i + length > n) return std::nullopt;
    if (s[i + 1] < low || s[i + 1] > high) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      if (!Utf8Continuation(s[i + k])) return std::nullopt;
      // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp > 0xFFFF) {
      text.append(QChar::highSurrogate(cp));
      text.append(QChar::lowSurrogate(cp));
    } else {
      text.append(QChar(static_cast<char16_t>(cp)));
    }
    i += length;
  }
  return text;
}

std::optional<QString> Cp1251(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c < 0x80) {
      text.append(QChar(c));
      continue;
    }
    const char16_t u = kCp1251High[c - 0x80];
    if (!u) return std::nullopt;
    text.append(QChar(u));
  }
  return text;
}

QByteArray EncodeCp1251(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80) {
      bytes.append(static_cast<char>(u));
      continue;
    }
    int found = -1;
    // A match at index 64 (U+0410) becomes byte 0xC0. The zero entry never matches, since U+0000
    // was handled above as ASCII.
    for (int k = 0; k < 128 && found < 0; ++k)
      if (kCp1251High[k] == u) found = k;
    if (found < 0) throw Error(QStringLiteral("character not in cp1251"));
    bytes.append(static_cast<char>(0x80 + found));
  }
  return bytes;
}
