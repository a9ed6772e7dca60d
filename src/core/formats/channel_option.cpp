/*
 * Converts between option strings and maps of channel values, with the Kind supplying the keys and
 * their order. Reading does not compare the text before the first bar with the kind. Unknown keys
 * are dropped silently, but a known key without "=" is reported in skipped.
 */
#include "core/formats/channel_option.h"

#include "core/base/trace.h"
#include "core/formats/port_rules.h"

namespace channel_option {

const Kind& Rgb() {
  static const Kind kind{QStringLiteral("rgb"), {"R", "RS", "G", "GS", "B", "BS"}};
  return kind;
}

const Kind& Kelvin() {
  static const Kind kind{QStringLiteral("kelvin"), {"W", "WS", "C", "CS"}};
  return kind;
}

Read ReadChannels(const Kind& kind, const QString& option) {
  const int bar = option.indexOf(QLatin1Char('|'));
  if (bar < 0) throw Error(QStringLiteral("option string '%1' holds no '|'").arg(option));
  const int end = option.indexOf(QLatin1Char('|'), bar + 1);
  const QString payload = option.mid(bar + 1, end < 0 ? -1 : end - bar - 1);

  Read read;
  // Every key gets an empty value first, so callers find them all even when the option leaves some
  // out.
  for (const QString& key : kind.keys) read.values.insert(key, QString());
  for (const QString& entry : payload.split(QLatin1Char(','))) {
    const QStringList parts = entry.split(QLatin1Char('='));
    if (!kind.keys.contains(parts[0])) continue;
    if (parts.size() < 2) {
      read.skipped << QStringLiteral("entry '%1' of '%2' has no '='").arg(entry, kind.kind);
      continue;
    }
    // A repeated key keeps its last value: "R=1,R=2" gives "2".
    read.values[parts[0]] = parts[1];
  }
  return read;
}

QString WriteChannels(const Kind& kind, const QMap<QString, QString>& values) {
  QStringList entries;
  // A key missing from values is still written, as "R=".
  for (const QString& key : kind.keys) entries << key + QLatin1Char('=') + values.value(key);
  return kind.kind + QLatin1Char('|') + entries.join(QLatin1Char(','));
}

bool IsChannelText(const QString& text) { return text.isEmpty() || IsGroupAddress(text); }

}  // namespace channel_option
