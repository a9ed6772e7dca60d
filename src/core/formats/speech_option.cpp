/*
 * Maps the speech payload to a fixed list of rows and back. The order of RowKeys is the shared
 * layout: RowOfKey computes indexes into it, ReadPayload sizes its values by it, and BuildPayload
 * labels cells with it by position.
 */
#include "core/formats/speech_option.h"

#include "core/formats/port_rules.h"

namespace speech_option {

namespace {
constexpr int kNamed = 3;   // Login, Password, ID
constexpr int kSlots = 51;  // 0 to 50
}  // namespace

const QStringList& RowKeys() {
  static const QStringList keys = [] {
    QStringList k{QStringLiteral("Login"), QStringLiteral("Password"), QStringLiteral("ID")};
    for (int n = 0; n < kSlots; ++n) k << QString::number(n);
    return k;
  }();
  return keys;
}

std::optional<int> RowOfKey(const QString& key) {
  for (int row = 0; row < kNamed; ++row)
    if (RowKeys()[row] == key) return row;
  const std::optional<qint64> n = WholeNumber(key);
  if (!n || *n < 0 || *n >= kSlots) return std::nullopt;
  // Slots follow the names, so key "7" is row 3 + 7 = 10.
  return kNamed + static_cast<int>(*n);
}

Read ReadPayload(const QString& payload) {
  Read out;
  out.values.fill(QString(), RowKeys().size());
  const QStringList pieces = payload.split(QLatin1Char('&'));
  for (int i = 0; i < pieces.size(); ++i) {
    const QString& piece = pieces[i];
    // Empty pieces, as in "a:1&&b:2" or an empty payload, are no error, yet still count in the
    // positions reported.
    if (piece.isEmpty()) continue;
    const int colon = piece.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      out.skipped << i + 1;
      continue;
    }
    const QString key = piece.left(colon);
    if (const std::optional<int> row = RowOfKey(key)) {
      out.values[*row] = piece.mid(colon + 1);
    } else if (!WholeNumber(key)) {
      out.skipped << i + 1;
    }
  }
  return out;
}

QString Clean(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!QStringLiteral("&|{}[]").contains(c)) out += c;
  return out;
}

QString BuildPayload(const QVector<std::optional<QString>>& cells) {
  QStringList items;
  for (int row = 0; row < cells.size() && row < RowKeys().size(); ++row) {
    if (!cells[row] || cells[row]->isEmpty()) continue;
    // Clean leaves ":" in the value, which is harmless because ReadPayload cuts at the first colon
    // only.
    items << RowKeys()[row] + QLatin1Char(':') + Clean(*cells[row]);
  }
  return items.join(QLatin1Char('&'));
}

}  // namespace speech_option
