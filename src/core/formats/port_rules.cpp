/*
 * Parses typed whole numbers strictly and builds the group address check on that parser, so both
 * accept the same number forms.
 */
#include "core/formats/port_rules.h"

#include <QStringList>

std::optional<qint64> WholeNumber(const QString& text) {
  const QString t = text.trimmed();
  int i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  if (i == t.size()) return std::nullopt;
  // Only the digits 0 to 9 pass, and a blank inside the number fails.
  for (int j = i; j < t.size(); ++j)
    if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const qint64 value = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

bool IsGroupAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 3) return false;
  const qint64 top[3] = {31, 7, 255};
  for (int i = 0; i < 3; ++i) {
    // Blanks and signs are allowed in each part: " 1/+2/03" passes.
    const std::optional<qint64> v = WholeNumber(parts[i]);
    if (!v || *v < 0 || *v > top[i]) return false;
  }
  return true;
}
