/*
 * Converts monitor lines between bytes and text, and counts the characters of a line still
 * arriving. Decoding turns a missing result into an Error, so callers never get a partly decoded
 * line. The counter carries its state from one Add to the next, so pieces must be added in order
 * and in one encoding.
 */
#include "core/link/monitor_text.h"

#include "core/base/trace.h"
#include "core/formats/text_codes.h"

namespace {
[[noreturn]] void Undecodable() { throw Error(QStringLiteral("monitor line does not decode")); }

QString Decoded(const std::optional<QString>& text) {
  if (!text) Undecodable();
  return *text;
}
}  // namespace

QString DecodeMonitorText(const QByteArray& bytes, MonitorEncoding encoding) {
  return Decoded(encoding == MonitorEncoding::Utf8 ? StrictUtf8(bytes) : Cp1251(bytes));
}

QByteArray EncodeMonitorText(const QString& text, MonitorEncoding encoding) {
  return encoding == MonitorEncoding::Cp1251 ? EncodeCp1251(text) : text.toUtf8();
}

QStringList TakeMonitorLines(QByteArray& pending, MonitorEncoding encoding) {
  const int end = pending.lastIndexOf('\n');
  if (end < 0) return {};
  const QByteArray complete = pending.left(end);
  // Removed before decoding, so a throw leaves just the tail: "ab\ncd\nef" leaves "ef".
  pending.remove(0, end + 1);
  QStringList lines;
  for (const QByteArray& line : complete.split('\n'))
    if (!line.isEmpty()) lines.append(DecodeMonitorText(line, encoding));
  return lines;
}

qint64 MonitorCharCount(const QByteArray& bytes, MonitorEncoding encoding) {
  MonitorCharCounter counter;
  counter.Add(bytes.constData(), bytes.size(), encoding);
  return counter.chars;
}

void MonitorCharCounter::Add(const char* bytes, qint64 size, MonitorEncoding encoding) {
  if (encoding == MonitorEncoding::Cp1251) {
    chars += size;
    return;
  }
  // A lead byte and the continuation bytes it takes are one character; any other byte counts
  // alone, so that stray continuation bytes cannot pile up uncounted.
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  for (qint64 i = 0; i < size; ++i) {
    const unsigned char c = s[i];
    if (continuations > 0 && Utf8Continuation(c)) {
      --continuations;
      continue;
    }
    ++chars;
    // Bytes E2 82 in one piece and AC in the next count as one character: E2 sets 2, and the
    // others bring it down to 0. A byte that is no continuation ends an unfinished sequence and is
    // counted itself.
    continuations = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  }
}
