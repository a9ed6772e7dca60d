#pragma once
// Text of the two monitor connections: lines of bytes in UTF-8 (KNX monitor) or cp1251
// (controller events), decoded strictly, one complete line at a time.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class MonitorEncoding { Utf8, Cp1251 };

// Decodes one line; throws Error on bytes that are no text of the encoding (a malformed or
// overlong UTF-8 sequence, a surrogate, the cp1251 byte 0x98).
QString DecodeMonitorText(const QByteArray& bytes, MonitorEncoding encoding);
// Encodes a text; throws Error on a character the encoding lacks.
QByteArray EncodeMonitorText(const QString& text, MonitorEncoding encoding);

// Takes every complete line (up to the last line feed) out of `pending` and decodes it.
// Empty lines are dropped; a carriage return stays part of its line. Throws Error when a
// complete line does not decode; `pending` then keeps only the incomplete tail.
QStringList TakeMonitorLines(QByteArray& pending, MonitorEncoding encoding);

// Characters that the bytes of an incomplete line stand for (UTF-8: a lead byte with its
// continuation bytes is one, every other byte one of its own).
qint64 MonitorCharCount(const QByteArray& bytes, MonitorEncoding encoding);

// The same count kept as the bytes arrive: after Add of every piece in turn, `chars` is
// MonitorCharCount of all of them, however they were cut.
struct MonitorCharCounter {
  qint64 chars = 0;
  int continuations = 0;  // UTF-8: continuation bytes that the last lead byte still takes
  void Add(const char* bytes, qint64 size, MonitorEncoding encoding);
};
