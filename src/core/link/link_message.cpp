/*
 * Cuts the plaintext of a link message into byte fields, reads single fields as text and brings
 * the project tree into line with a zone list. Splitting comes before decoding, so one undecodable
 * field leaves the others readable. No state is kept between calls.
 */
#include "core/link/link_message.h"

#include <unordered_set>
#include "core/formats/text_codes.h"

#include "core/base/find_text.h"
#include "core/base/trace.h"

namespace link_message {

QList<QByteArray> Fields(const QByteArray& plaintext) {
  QList<QByteArray> fields;
  int from = 0;
  for (;;) {
    const int at = IndexOf(plaintext, kSplit, from);
    if (at < 0) break;
    fields.append(plaintext.mid(from, at - from));
    from = at + kSplitSize;
  }
  // The rest after the last separator is a field even when empty: "UP{SPLIT}" gives "UP" and "".
  fields.append(plaintext.mid(from));
  return fields;
}

std::optional<QString> Text(const QList<QByteArray>& fields, int index) {
  if (index < 0 || index >= fields.size()) return std::nullopt;
  return StrictUtf8(fields[index]);
}

QString ControllerVersion(const QString& options) {
  const int at = options.indexOf(QStringLiteral("VER="));
  if (at < 0) return QStringLiteral("2.0");
  // "VER=3.1,X" gives "3.1"; a bare "VER=" gives an empty text, not the default.
  return options.mid(at + 4).section(QLatin1Char(','), 0, 0);
}

void SyncZones(Ordered& devices, const QStringList& zones) {
  if (!devices.is_object()) throw Error(QStringLiteral("project tree is not a map"));
  std::unordered_set<std::string> wanted;
  wanted.reserve(static_cast<std::size_t>(zones.size()));
  for (const QString& zone : zones) wanted.insert(S(zone));
  // Kept zones in their order, then the missing ones in list order, built anew in one pass:
  // erasing members one by one would shift the rest each time.
  Ordered kept = Ordered::object();
  auto& out = *kept.get_ptr<Ordered::object_t*>();
  out.reserve(devices.size() + wanted.size());
  for (auto it = devices.begin(); it != devices.end(); ++it)
    if (wanted.count(it.key())) out.emplace(it.key(), std::move(it.value()));
  // Tree A, B, C with list C, D, A becomes A, C, D. A name listed twice is added once.
  for (const QString& zone : zones) {
    const std::string name = S(zone);
    if (!out.count(name)) out.emplace(name, Ordered::object());
  }
  devices = std::move(kept);
}

}  // namespace link_message
