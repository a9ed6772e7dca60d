#pragma once
// The two text encodings that reach the program from outside, each read one way everywhere.

#include <QByteArray>
#include <QString>
#include <optional>

// Well-formed UTF-8 only, as a strict decoder reads it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequence at the end. A byte-order mark stays a character.
std::optional<QString> StrictUtf8(const QByteArray& bytes);

// A byte that continues a UTF-8 sequence.
inline bool Utf8Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// windows-1251; none for the one byte the code page leaves undefined (0x98).
std::optional<QString> Cp1251(const QByteArray& bytes);
// Throws Error for a character the code page lacks.
QByteArray EncodeCp1251(const QString& text);
