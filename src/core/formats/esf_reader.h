#pragma once
// ETS group-address exports (".esf"): text lines in the Windows code page, one ETS address
// entry (address, blank, rest of the line) per line that holds a group address.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace esf_reader {

// Exports larger than this are refused before they are read.
inline constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;

// The bytes as windows-1251 text (the code page of the Russian Windows systems that write
// these exports); throws Error on a byte that the code page leaves undefined.
QString DecodeCodePage(const QByteArray& bytes);

// The whole export as text, every line end read as a line feed; throws Error when the file
// cannot be read, is too large, or holds a byte outside the code page.
QString ReadExport(const QString& path);

// Line feeds and carriage returns to single carriage returns (empty lines vanish), tabs and
// full stops to blanks, runs of blanks to one blank. Nothing is trimmed.
QString Normalise(const QString& text);

// The group address of a line that holds "/" at least twice: the last blank-separated word
// before the first "/", everything between the first and second "/", and the first
// blank-separated word after the second "/". Throws Error when the line holds one "/" only.
QString Address(const QString& line);

// Replaces `entries` with the entries of the normalised text, line by line. A line with a
// single "/" ends the parse with Error; the entries of the lines before it stay.
void ReadEntries(const QString& normalised, QStringList& entries);

}  // namespace esf_reader
