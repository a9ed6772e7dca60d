/*
 * Rebuilds the page records so that they match the project tree, and converts the picture store
 * between its joined bytes and a map. Reconcile takes rooms and devices from the tree and only
 * titles, flags and links from the stored pages, so entries for things that left the tree fall
 * away. It makes the room pages first, because their keys decide which pictures are kept, then
 * adds the cameras and favourites pages. Pack writes the format that Reconcile splits again.
 */
#include "core/model/pages_record.h"

#include <QSet>
#include <unordered_map>

#include "core/base/trace.h"
#include "core/link/link_message.h"

void PictureMap::Set(const QString& key, const QByteArray& png) {
  // The test must come before the insert, which would make every key look known. It keeps each key
  // once in keys_, in step with bytes_.
  if (!bytes_.contains(key)) keys_.append(key);
  bytes_.insert(key, png);
}

void PictureMap::Remove(const QString& key) {
  keys_.removeAll(key);
  bytes_.remove(key);
}

namespace pages_record {
namespace {
const std::string kName = "NAME";
const std::string kVis = "VIS";
const std::string kDev = "DEV";

// A stored page that is taken over must be a map with a title and a visibility.
const Ordered* StoredPage(const Ordered& mainPages, const std::string& key) {
  // Null means that nothing is stored and the caller's defaults stand; a stored page of the wrong
  // shape throws instead.
  if (!mainPages.is_object() || !mainPages.contains(key)) return nullptr;
  const Ordered& page = mainPages.at(key);
  if (!page.is_object() || !page.contains(kName) || !page.contains(kVis))
    throw Error(QStringLiteral("stored page '%1' is not a page record").arg(Q(key)));
  return &page;
}

// The stored flag of a device, or "yes" when the page, its device map or the entry is absent. Room
// pages pass a bare device name as `entry`, the favourites page a full path.
Ordered Flag(const Ordered* stored, const std::string& entry) {
  if (stored && stored->contains(kDev)) {
    const Ordered& dev = stored->at(kDev);
    if (dev.is_object() && dev.contains(entry)) return dev.at(entry);
  }
  return "yes";
}

// The text titles of the pages made so far, each with the count of pages holding it, so that
// a title is looked up at once rather than against every page.
class Titles {
 public:
  bool Taken(const std::string& title) const { return count_.count(title) != 0; }
  void Add(const Ordered& name) {
    if (name.is_string()) ++count_[name.get_ref<const std::string&>()];
  }
  void Drop(const Ordered& page) {
    if (!page.is_object()) return;
    auto name = page.find(kName);
    if (name == page.end() || !name->is_string()) return;
    auto it = count_.find(name->get_ref<const std::string&>());
    // Stored titles may repeat, hence a count: with two pages titled "Hall", dropping one leaves 1
    // and the title still taken.
    if (it != count_.end() && --it->second == 0) count_.erase(it);
  }

 private:
  std::unordered_map<std::string, int> count_;
};

// Every "Zone" of the text goes, in one pass: letters that close up around a removed one stay.
std::string WithoutZoneWord(const std::string& text) {
  const std::string word = "Zone";
  std::string out;
  std::size_t from = 0;
  // The search goes on in the source text, not in `out`: "ZoZonene" loses its middle and gives
  // "Zone", which stays.
  for (std::size_t at; (at = text.find(word, from)) != std::string::npos; from = at + word.size())
    out.append(text, from, at - from);
  out.append(text, from, std::string::npos);
  return out;
}

// Gives one part more than there are separators, so the result is never empty: bytes without a
// separator come back as a single part.
QList<QByteArray> SplitAt(const QByteArray& bytes, const QByteArray& separator) {
  QList<QByteArray> parts;
  int from = 0;
  for (int at; (at = bytes.indexOf(separator, from)) >= 0; from = at + separator.size())
    parts.append(bytes.mid(from, at - from));
  parts.append(bytes.mid(from));
  return parts;
}

// Runs before anything is built, so the loops in Reconcile can walk zones and rooms as maps
// without checking again.
void ShapeOfTree(const Ordered& devices) {
  if (!devices.is_object()) throw Error(QStringLiteral("project tree is not a map"));
  for (const auto& zone : devices) {
    if (!zone.is_object()) throw Error(QStringLiteral("zone is not a map"));
    for (const auto& room : zone)
      if (!room.is_object()) throw Error(QStringLiteral("room is not a map"));
  }
}
}  // namespace

void Reconcile(const Ordered& devices, const Ordered& mainPages, const QByteArray& store, Reconciled& into) {
  // `mainPages` must not be the pages of `into`: this reset would empty them before they are read.
  into = Reconciled();
  ShapeOfTree(devices);
  Titles titles;
  QSet<QString> roomKeys;

  for (auto zone = devices.begin(); zone != devices.end(); ++zone) {
    for (auto room = zone->begin(); room != zone->end(); ++room) {
      const std::string& z = zone.key();
      const std::string& r = room.key();
      const std::string key = z + "." + r;
      into.keys.append(Q(key));
      roomKeys.insert(into.keys.back());
      // Two zone and room names can join to one key: the later room's page replaces the earlier.
      if (auto earlier = into.pages.find(key); earlier != into.pages.end()) titles.Drop(*earlier);
      into.pages[key] = Ordered::object();
      Ordered& page = into.pages[key];

      std::string title = r;
      // A room "Hall" in "Zone2" gets the title "Hall 2" when an earlier page is already called
      // "Hall".
      if (titles.Taken(r)) title = WithoutZoneWord(r + " " + z);
      page[kName] = title;
      page[kVis] = "yes";
      const Ordered* stored = StoredPage(mainPages, key);
      if (stored) {
        page[kName] = stored->at(kName);
        page[kVis] = stored->at(kVis);
      }
      // Counted only now, after a stored title has replaced the default, so that later rooms are
      // compared with the title the page really has.
      titles.Add(page[kName]);
      Ordered dev = Ordered::object();
      for (auto device = room->begin(); device != room->end(); ++device) dev[device.key()] = Flag(stored, device.key());
      page[kDev] = std::move(dev);
    }
  }

  const QByteArray fileSplit("{FILE}");
  for (const QByteArray& piece : SplitAt(store, QByteArray("{PIC}"))) {
    const QList<QByteArray> parts = SplitAt(piece, fileSplit);
    const std::optional<QString> key = link_message::Text(parts, 0);
    if (!key) throw Error(QStringLiteral("picture store: a key is not UTF-8"));
    // Pictures of rooms no longer in the tree are dropped. This comes before the size check, so
    // such a piece may lack a picture without an error.
    if (!roomKeys.contains(*key)) continue;
    if (parts.size() < 2) throw Error(QStringLiteral("picture store: a piece holds no picture"));
    into.pictures.Set(*key, parts[1]);
  }

  const std::string cameras = S(kCameras);
  // A stored cameras page is taken over whole; without one, the links "1" to "10" start empty.
  if (mainPages.is_object() && mainPages.contains(cameras)) {
    if (!mainPages.at(cameras).is_object()) throw Error(QStringLiteral("stored cameras page is not a map"));
    into.pages[cameras] = mainPages.at(cameras);
  } else {
    Ordered links = Ordered::object();
    for (int i = 1; i <= 10; ++i) links[std::to_string(i)] = "";
    into.pages[cameras] = std::move(links);
  }
  into.keys.append(kCameras);

  const std::string favourites = S(kFavourites);
  Ordered fav = Ordered::object();
  fav[kName] = favourites;
  fav[kVis] = "yes";
  const Ordered* stored = StoredPage(mainPages, favourites);
  if (stored) {
    fav[kName] = stored->at(kName);
    fav[kVis] = stored->at(kVis);
  }
  Ordered dev = Ordered::object();
  for (auto zone = devices.begin(); zone != devices.end(); ++zone)
    for (auto room = zone->begin(); room != zone->end(); ++room)
      for (auto device = room->begin(); device != room->end(); ++device) {
        // Favourites gather devices of all rooms, so entries carry the full path, such as
        // "Zone1.Hall.Lamp", where the room page has just "Lamp".
        const std::string path = zone.key() + "." + room.key() + "." + device.key();
        dev[path] = Flag(stored, path);
      }
  fav[kDev] = std::move(dev);
  into.pages[favourites] = std::move(fav);
  into.keys.append(kFavourites);
}

QByteArray Pack(const PictureMap& pictures) {
  QByteArray store;
  for (const QString& key : pictures.Keys()) {
    // Each entry adds at least "{FILE}", so the store is empty only before the first one and no
    // separator leads or trails.
    if (!store.isEmpty()) store += "{PIC}";
    store += key.toUtf8() + "{FILE}" + pictures.Value(key);
  }
  return store;
}

}  // namespace pages_record
