/*
 * Converts the stored link list to table rows and back, and steps a row through the known schemes.
 * ReadLinks fills rows by entry position; LinksOption leaves out rows without a link, so rows
 * after a gap move up at the next read. LinksOption joins what it is given unchanged, so typed
 * text has to pass CleanLink first.
 */
#include "core/formats/sonos_option.h"

#include "core/base/trace.h"

namespace sonos {

namespace {

const QString kSeparator = QStringLiteral("//");

// The text after the last "//" in the sense of a left-to-right split, the same split that
// reads an entry back, so a stored link always reads as the link that was typed.
QString AfterLastSeparator(const QString& text) {
  if (!text.contains(kSeparator)) return text;
  // Splitting from the left turns "a///b" into "a" and "/b"; a search for the last "//" would give
  // "b".
  return text.split(kSeparator).last();
}

}  // namespace

QString DefaultScheme() { return QStringLiteral("x-rincon-mp3radio://"); }

QMap<QString, QString> SchemeCycle() {
  const QStringList schemes = {QStringLiteral("x-rincon-mp3radio://"), QStringLiteral("x-sonosapi-radio://"),
                               QStringLiteral("x-sonosapi-stream://"), QStringLiteral("hls-radio://"),
                               QStringLiteral("x-file-cifs://"),       QStringLiteral("x-sonos-spotify://"),
                               QStringLiteral("x-sonos-http://")};
  QMap<QString, QString> cycle;
  // The remainder closes the ring: index 6 leads to (6 + 1) % 7 = 0.
  for (int i = 0; i < schemes.size(); ++i) cycle.insert(schemes[i], schemes[(i + 1) % schemes.size()]);
  return cycle;
}

QString NextScheme(const QMap<QString, QString>& cycle, const QString& scheme) {
  return cycle.value(scheme, DefaultScheme());
}

Links ReadLinks(const QString& option) {
  const int bar = option.indexOf(QLatin1Char('|'));
  if (bar < 0) throw Error(QStringLiteral("Sonos option '%1' holds no '|'").arg(option));
  const int end = option.indexOf(QLatin1Char('|'), bar + 1);
  const QString payload = option.mid(bar + 1, end < 0 ? -1 : end - bar - 1);

  Links links;
  links.rows.fill(Entry{DefaultScheme(), QString()}, kRows);
  // Splitting an empty payload would give one empty item, which would be reported as skipped.
  if (payload.isEmpty()) return links;
  const QStringList items = payload.split(QLatin1Char(','));
  for (int k = 0; k < items.size() && k < kRows; ++k) {
    const QStringList parts = items[k].split(kSeparator);
    if (parts.size() < 2) {
      links.skipped << QStringLiteral("Sonos entry %1 '%2' has no '//'").arg(k + 1).arg(items[k]);
      continue;
    }
    // Text after a second "//" is dropped: "x//a//b" gives scheme "x//" and link "a".
    links.rows[k] = Entry{parts[0] + kSeparator, parts[1]};
  }
  return links;
}

QString LinksOption(const QVector<Entry>& rows) {
  QStringList entries;
  for (const Entry& e : rows)
    if (!e.link.isEmpty()) entries << e.scheme + e.link;
  return QStringLiteral("son|") + entries.join(QLatin1Char(','));
}

QString CleanLink(const QString& text) {
  static const QString removed = QStringLiteral(":{}[]|\n\r\t ,");
  QString link = AfterLastSeparator(text);
  for (const QChar c : removed) link.remove(c);
  return AfterLastSeparator(link);
}

}  // namespace sonos
