#pragma once
// The Sonos link list of option kind "son": "son|" and up to ten entries joined by ",",
// each a URI scheme (ending in "//") immediately followed by a link. Widget-free.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sonos {

// Rows of the links table; entries after the tenth are neither shown nor written back.
constexpr int kRows = 10;

// The scheme a row shows when it has no entry, and the one an unknown scheme advances to.
QString DefaultScheme();
// Each of the seven schemes to the next one, the last back to the first.
QMap<QString, QString> SchemeCycle();
// The scheme after `scheme` in `cycle`; the default scheme for a text that is no key of it.
QString NextScheme(const QMap<QString, QString>& cycle, const QString& scheme);

struct Entry {
  QString scheme;  // as stored, "//" included; the default scheme for a row without entry
  QString link;    // empty for a row without entry
};

struct Links {
  QVector<Entry> rows;  // always kRows
  QStringList skipped;  // one line for each entry that could not be read, for the trace
};

// Reads the payload between the first "|" and the next one (or the end). The k-th entry
// fills row k; an entry without "//" leaves its row at the default and is reported in
// `skipped`, while the other rows still load. Throws Error when the text holds no "|".
Links ReadLinks(const QString& option);

// "son|" followed by the rows whose link is not empty, each scheme then link, joined by ",".
QString LinksOption(const QVector<Entry>& rows);

// A typed link as it may be stored: only the text after the last "//", without the
// separators and white space that would break the list. The cut is made again after the
// removal, since taking out characters between two slashes can join them into "//".
QString CleanLink(const QString& text);

}  // namespace sonos
