/*
 * Turns an option string of name=value items into texts in table row order and back, and checks
 * typed texts as codes. Both directions go through a CodeNames table: positions in the value list
 * follow its rows, while writing walks the stored order. WriteCodes does no checking, so a caller
 * that wants only valid, distinct codes in the string has to ask FirstBadCode beforehand.
 */
#include "core/formats/code_option.h"

#include <QSet>

#include "core/base/trace.h"
#include "core/formats/port_rules.h"

namespace formats {

const CodeNames& ModeNames() {
  static const CodeNames names{QStringLiteral("mode"),
                               QStringLiteral("thermostat"),
                               {"auto", "cool", "heat", "dry", "eco", "fan_only"},
                               {"auto", "cool", "fan_only", "heat", "eco", "dry"}};
  return names;
}

const CodeNames& SpeedNames() {
  static const CodeNames names{QStringLiteral("speed"),
                               QStringLiteral("fan_speed"),
                               {"auto", "low", "medium", "high", "quiet", "turbo"},
                               {"auto", "low", "medium", "high", "quiet", "turbo"}};
  return names;
}

CodesRead ReadCodes(const CodeNames& names, const QString& option) {
  const int bar = option.indexOf(QLatin1Char('|'));
  if (bar < 0) throw Error(QStringLiteral("option string of %1 holds no '|'").arg(names.kind));
  CodesRead read;
  // One empty text per row comes first, so that the assignment by row index below is in range and
  // an absent name reads as empty.
  for (int i = 0; i < names.rows.size(); ++i) read.values.append(QString());
  const QString payload = option.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
  for (const QString& item : payload.split(QLatin1Char(','))) {
    const QStringList parts = item.split(QLatin1Char('='));
    // Names are matched exactly, blanks included: in "auto=0, cool=3" the second name is " cool",
    // which no row has.
    const int row = names.rows.indexOf(parts.first());
    if (row < 0) continue;
    if (parts.size() < 2) {
      read.skipped.append(QStringLiteral("%1 item '%2' has no '='").arg(names.kind, item));
      continue;
    }
    read.values[row] = parts[1];
  }
  return read;
}

QString WriteCodes(const CodeNames& names, const QStringList& values) {
  QStringList entries;
  for (const QString& name : names.stored) {
    // The position comes from the row list, not from the stored order. A list with too few values
    // gives an empty text here, and the name is then left out.
    const QString value = values.value(names.rows.indexOf(name));
    if (!value.isEmpty()) entries.append(name + QLatin1Char('=') + value);
  }
  return names.kind + QLatin1Char('|') + entries.join(QLatin1Char(','));
}

bool IsCode(const QString& text) {
  const std::optional<qint64> n = WholeNumber(text);
  return n && *n >= 0 && *n <= 255;
}

int FirstBadCode(const QStringList& texts) {
  QSet<qint64> seen;
  for (int i = 0; i < texts.size(); ++i) {
    if (texts[i].isEmpty()) continue;
    if (!IsCode(texts[i])) return i;
    const qint64 n = *WholeNumber(texts[i]);
    if (seen.contains(n)) return i;
    seen.insert(n);
  }
  return -1;
}

}  // namespace formats
