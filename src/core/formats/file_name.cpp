/*
 * Takes a default extension from a name filter and adds it to a path whose last part has no dot.
 * An empty suffix means no change, so the result of FilterSuffix can go straight into Completed.
 */
#include "core/formats/file_name.h"

#include <QRegularExpression>

namespace file_name {

QString FilterSuffix(const QString& nameFilter) {
  // "Text (*.a *.b)" holds its patterns in the last parentheses; a bare "*.a *.b" is all patterns.
  static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*\\z"));
  const QRegularExpressionMatch m = inParentheses.match(nameFilter);
  const QString patterns = m.hasMatch() ? m.captured(1) : nameFilter;
  const QString first = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
  static const QRegularExpression plainExtension(QStringLiteral("\\A\\*\\.([^*?\\[\\]./\\\\]+)\\z"));
  const QRegularExpressionMatch e = plainExtension.match(first);
  return e.hasMatch() ? e.captured(1) : QString();
}

QString Completed(const QString& path, const QString& suffix) {
  if (suffix.isEmpty() || path.isEmpty()) return path;
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  // Only the part after the last "/" counts: "/a.b/plan" is completed, "/a/.plan" is not.
  if (name.isEmpty() || name.contains(QLatin1Char('.'))) return path;
  return path + QLatin1Char('.') + suffix;
}

}  // namespace file_name
