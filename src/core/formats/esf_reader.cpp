/*
 * Loads an address export and cuts it into entries that begin with the group address. The steps
 * build on each other: ReadExport leaves line feeds as line ends, Normalise turns them into
 * carriage returns, and ReadEntries splits at carriage returns only, so text that skipped
 * Normalise would count as a single line.
 */
#include "core/formats/esf_reader.h"

#include <QFile>

#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "core/formats/text_codes.h"

namespace esf_reader {

QString DecodeCodePage(const QByteArray& bytes) {
  // 0x98 is the one byte windows-1251 leaves undefined.
  const int undefined = bytes.indexOf('\x98');
  if (undefined >= 0)
    throw Error(QStringLiteral("byte 0x98 at offset %1 is not defined in windows-1251").arg(undefined));
  return *Cp1251(bytes);
}

QString ReadExport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("cannot open '%1': %2").arg(path, file.errorString()));
  if (file.size() > kMaxFileSize) throw Error(QStringLiteral("'%1' is too large for an ETS export").arg(path));
  const std::optional<QByteArray> bytes = ReadAtMost(file, kMaxFileSize);
  // Tested before the missing result below, so that a failed read is reported as such and not as a
  // file that is too large.
  if (file.error() != QFileDevice::NoError)
    throw Error(QStringLiteral("cannot read '%1': %2").arg(path, file.errorString()));
  if (!bytes) throw Error(QStringLiteral("'%1' is too large for an ETS export").arg(path));
  QString text = DecodeCodePage(*bytes);
  // The pairs go first; otherwise each would become two line feeds.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString Normalise(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == QLatin1Char('\n'))
      c = QLatin1Char('\r');
    else if (c == QLatin1Char('\t') || c == QLatin1Char('.'))
      c = QLatin1Char(' ');
    // The comparison is with the last character written, after replacement, so ". " and a tab all
    // merge into one blank.
    if ((c == QLatin1Char('\r') || c == QLatin1Char(' ')) && !out.isEmpty() && out.back() == c) continue;
    out += c;
  }
  return out;
}

QString Address(const QString& line) {
  const QStringList pieces = line.split(QLatin1Char('/'));
  if (pieces.size() < 3) throw Error(QStringLiteral("no group address in line '%1'").arg(line));
  // "Light 1/2/15 Hall" splits into "Light 1", "2" and "15 Hall", which gives "1/2/15".
  const QString first = pieces[0].split(QLatin1Char(' ')).last();
  const QString last = pieces[2].split(QLatin1Char(' ')).first();
  return first + QLatin1Char('/') + pieces[1] + QLatin1Char('/') + last;
}

void ReadEntries(const QString& normalised, QStringList& entries) {
  const QStringList lines = normalised.split(QLatin1Char('\r'));
  entries = QStringList();
  for (const QString& line : lines) {
    if (!line.contains(QLatin1Char('/'))) continue;
    const QString address = Address(line);
    // The address text always stands in the line, so there are at least two pieces.
    const QStringList around = line.split(address);
    // "Lamp 1/2/3 on" becomes "1/2/3 Lamp  on": both blanks around the address stay. Text after a
    // second occurrence of the same address is dropped.
    entries.append(address + QLatin1Char(' ') + around[0] + around[1]);
  }
}

}  // namespace esf_reader
