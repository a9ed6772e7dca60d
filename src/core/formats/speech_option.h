#pragma once
// The speech-service payload ("tts|Login:...&Password:...&ID:...&0:...&50:..."): the row keys,
// reading a payload into row values and writing the rows back. Widget-free.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace speech_option {

// "Login", "Password", "ID", then the slots "0" to "50": the label and payload key of each row.
const QStringList& RowKeys();
// The row of a payload key, or none for a key outside the rows. Slot keys go through the
// whole-number rule, so "07" and " 7" name slot 7.
std::optional<int> RowOfKey(const QString& key);

// What a payload gives each row ("" when nothing), and the positions (from 1) of the pieces
// that were skipped as malformed (no ":" or a key that is neither a name nor a number).
// Keys that are numbers outside the slots are ignored without a note; a later piece with the
// same key wins; a value is everything after the key's ":".
struct Read {
  QVector<QString> values;
  QVector<int> skipped;
};
Read ReadPayload(const QString& payload);

// A value as stored: the cell text without "&", "|", "{", "}", "[" and "]".
QString Clean(const QString& text);

// The payload of the rows' value texts (none for a missing cell): an item "key:value" for each
// row whose text is not empty, in row order, joined by "&".
QString BuildPayload(const QVector<std::optional<QString>>& cells);

}  // namespace speech_option
