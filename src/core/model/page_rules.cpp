/*
 * Decides what the page editor's cells show and which typed texts may be stored. The two functions
 * for typed text clean it first and test it for markers afterwards, so the text tested is the text
 * returned; an empty optional means refusal. FavouriteRows joins two records: one walk over the
 * device tree learns the room page of each path, then the favourites page is read in its own
 * order.
 */
#include "core/model/page_rules.h"

#include <unordered_map>

#include "core/base/trace.h"
#include "core/formats/replace.h"
#include "core/model/pages_record.h"
#include "core/model/project.h"
#include "core/model/room_picture.h"

namespace page_rules {

PageKind KindOf(const QString& key) {
  if (key == pages_record::kCameras) return PageKind::Cameras;
  if (key == pages_record::kFavourites) return PageKind::Favourites;
  return PageKind::Room;
}

// The cast drops any fraction. A width of 700 gives 498 and 200, which together stay 2 short of
// the width.
Widths TitleWidths(int width) {
  const int w = static_cast<int>(width / 3.5);
  return {width - w - 2, w};
}

Widths DeviceWidths(int width) {
  const int w = static_cast<int>(width / 4.5);
  return {width - w - 2, w};
}

Widths CameraWidths(int width) {
  const int w = static_cast<int>(width / 7.0);
  return {w, width - w - 2};
}

std::optional<QString> Toggled(const QString& text) {
  if (text == QLatin1String("yes")) return QStringLiteral("no");
  if (text == QLatin1String("no")) return QStringLiteral("yes");
  return std::nullopt;
}

bool HoldsMarker(const QString& text) { return room_picture::HoldsMarker(text.toUtf8()); }

std::optional<QString> Title(const QString& typed) {
  const QString clean = Replace(typed);
  if (clean.isEmpty() || HoldsMarker(clean)) return std::nullopt;
  return clean;
}

std::optional<QString> CameraLink(const QString& typed) {
  QString link = typed;
  // Quotes go before the marker test, since removing them could join the halves of a marker. An
  // empty link is accepted, unlike an empty title.
  link.remove(QLatin1Char('"'));
  link.remove(QLatin1Char('\''));
  if (HoldsMarker(link)) return std::nullopt;
  return link;
}

QList<QPair<QString, QString>> FavouriteRows(const Ordered& pages, const Ordered& devices) {
  const std::string favourites = S(pages_record::kFavourites);
  const Ordered& dev = pages.at(favourites).at("DEV");
  // Device path -> room page key, from the tree itself.
  std::unordered_map<std::string, std::string> roomOf;
  if (devices.is_object())
    for (auto zone = devices.begin(); zone != devices.end(); ++zone) {
      if (!zone->is_object()) continue;
      for (auto room = zone->begin(); room != zone->end(); ++room) {
        if (!room->is_object()) continue;
        const std::string key = zone.key() + "." + room.key();
        for (auto device = room->begin(); device != room->end(); ++device)
          roomOf.emplace(key + "." + device.key(), key);
      }
    }
  QList<QPair<QString, QString>> rows;
  for (auto entry = dev.begin(); entry != dev.end(); ++entry) {
    const auto room = roomOf.find(entry.key());
    if (room == roomOf.end() || !pages.contains(room->second))
      throw Error(QStringLiteral("favourites: no room page for '%1'").arg(Q(entry.key())));
    // Only the exact text "no" hides a row. The page lookup above comes first, so a path without a
    // page throws.
    if (pages.at(room->second).at("VIS") == "no") continue;
    rows.append({Q(entry.key()), ValueText(entry.value())});
  }
  return rows;
}

}  // namespace page_rules
