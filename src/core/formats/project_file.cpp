#include "core/formats/project_file.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstring>

#include "core/base/find_text.h"
#include "core/base/record_split.h"
#include "core/base/trace.h"
#include "core/crypto/fernet.h"
#include "core/formats/json_text.h"
#include "core/model/ordered_parse.h"

namespace project_file {
namespace {

const QByteArray& Marker() {
  static const QByteArray marker(kFileMarker, kFileMarkerSize);
  return marker;
}

// Where the marker stands in the plaintext from `from` on, or -1.
int FindMarker(const QByteArray& plaintext, int from) {
  return IndexOf(plaintext, std::string_view(kFileMarker, kFileMarkerSize), from);
}

QString Key(const std::string& key) { return QString::fromStdString(key); }

// The piece [start, end) of the plaintext, read where it lies: what follows it in the
// plaintext serves as the parser's slack. Checks the UTF-8 of every text and keeps the member
// order of every object.
Ordered Parse(const QByteArray& plaintext, int start, int end, int maxDepth) {
  return ordered_parse::Parse(plaintext.constData() + start, static_cast<size_t>(end - start),
                              static_cast<size_t>(plaintext.size() - start), maxDepth);
}

// How deeply a value nests (a text or a number 0, a list of them 1). The recursion is bounded
// by the nesting the reader allows.
int Levels(const Ordered& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const Ordered& item : value) deepest = std::max(deepest, Levels(item));
  return deepest + 1;
}

// A field's value: anything but a map, nested at most kFieldDepth levels. `where` names the
// field for the message and is only called on failure.
template <typename Where>
void CheckValue(const Ordered& value, const Where& where) {
  if (value.is_string()) return;
  if (value.is_object()) throw Error(QStringLiteral("%1 is a map").arg(where()));
  if (Levels(value) > kFieldDepth)
    throw Error(QStringLiteral("%1 nests deeper than %2 levels").arg(where()).arg(kFieldDepth));
}

// A map of field values.
template <typename Where>
void CheckValues(const Ordered& map, const Where& where) {
  if (!map.is_object()) throw Error(QStringLiteral("%1 is not a map").arg(where()));
  for (auto it = map.begin(); it != map.end(); ++it)
    CheckValue(it.value(), [&] { return QStringLiteral("%1: '%2'").arg(where(), Key(it.key())); });
}

// The IP address an "ip|IP" or "ipm|IP,MAC" option holds, or empty.
std::string OptionAddress(const std::string& opt) {
  std::string payload;
  if (opt.rfind("ip|", 0) == 0)
    payload = opt.substr(3);
  else if (opt.rfind("ipm|", 0) == 0)
    payload = opt.substr(4);
  else
    return std::string();
  payload = payload.substr(0, payload.find('|'));
  return payload.substr(0, payload.find(','));
}

std::string Text(const Ordered& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The parameter record of `name`, or nullptr when the record has none shaped as a map.
Ordered* Parameter(Ordered& device, const char* name) {
  auto inst = device.find("INST");
  if (inst == device.end() || !inst->is_object()) return nullptr;
  auto param = inst->find(name);
  if (param == inst->end() || !param->is_object()) return nullptr;
  return &*param;
}

void UpgradeDevice(Ordered& device) {
  if (!device.is_object()) return;
  const std::string code = Text(device, "CODE");
  if (code == "+samsung_tv") {
    if (Ordered* mute = Parameter(device, "mute")) (*mute)["OPT"] = "";
    if (Ordered* on = Parameter(device, "on")) {
      const std::string opt = Text(*on, "OPT");
      if (opt.rfind("ipm|", 0) != 0) {
        const std::string ip = OptionAddress(opt);
        (*on)["OPT"] = ip.empty() ? std::string("ipm|") : "ipm|" + ip + ",";
      }
    }
  } else if (code == "+sonos") {
    if (Ordered* mute = Parameter(device, "mute")) (*mute)["OPT"] = "";
    if (Ordered* on = Parameter(device, "on")) {
      const std::string opt = Text(*on, "OPT");
      if (opt.rfind("ip|", 0) != 0) (*on)["OPT"] = "ip|" + OptionAddress(opt);
    }
    if (Ordered* channel = Parameter(device, "channel")) {
      if (Text(*channel, "OPT").rfind("son|", 0) != 0) (*channel)["OPT"] = "son|";
      (*channel)["MIN"] = "";
      (*channel)["MAX"] = "";
    }
  }
}

}  // namespace

Content::~Content() {
  record_split::Release(devices);
  record_split::Release(ts);
}

bool PicturesHoldMarker(const QByteArray& pics) { return FindMarker(pics, 0) >= 0; }

QByteArray Plaintext(const Ordered& devices, const Ordered& ts, const QByteArray& pics) {
  if (PicturesHoldMarker(pics)) throw Error(QStringLiteral("the picture store holds the section marker"));
  const std::string tree = JsonText(devices);
  const std::string pages = JsonText(ts);
  QByteArray out;
  out.reserve(3 * kFileMarkerSize + static_cast<int>(tree.size() + pages.size()) + pics.size());
  out += Marker();
  out.append(tree.data(), static_cast<int>(tree.size()));
  out += Marker();
  out.append(pages.data(), static_cast<int>(pages.size()));
  out += Marker();
  out += pics;
  return out;
}

void Save(const QString& path, const Fernet& cipher, const Ordered& devices, const Ordered& ts,
          const QByteArray& pics) {
  const QByteArray plaintext = Plaintext(devices, ts, pics);
  // A file that opening would refuse as too large is not written at all.
  if (Fernet::TokenLength(plaintext.size()) > kMaxFileSize)
    throw Error(QStringLiteral("the project is too large for a project file"));
  const QByteArray token = cipher.encrypt(plaintext);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw Error(file.errorString());
  if (file.write(token) != token.size()) throw Error(file.errorString());
  if (!file.commit()) throw Error(file.errorString());
}

Content Read(QByteArray plaintext) {
  if (plaintext.size() > kMaxFileSize) throw Error(QStringLiteral("project file too large"));
  Content content;
  if (plaintext.startsWith(Marker())) {
    // Pieces: empty, tree, pages, picture store; further pieces are not ours.
    const int treeStart = kFileMarkerSize;
    const int pagesMarker = FindMarker(plaintext, treeStart);
    if (pagesMarker < 0) throw Error(QStringLiteral("project file: pages record missing"));
    const int pagesStart = pagesMarker + kFileMarkerSize;
    const int picsMarker = FindMarker(plaintext, pagesStart);
    if (picsMarker < 0) throw Error(QStringLiteral("project file: picture store missing"));
    const int picsStart = picsMarker + kFileMarkerSize;
    int picsEnd = FindMarker(plaintext, picsStart);
    if (picsEnd < 0) picsEnd = plaintext.size();
    content.devices = Parse(plaintext, treeStart, pagesMarker, kTreeDepth);
    content.ts = Parse(plaintext, pagesStart, picsMarker, kPagesDepth);
    // Checked while their texts are still where they were read.
    CheckTree(content.devices);
    CheckPages(content.ts);
    // The picture store is taken over in the buffer it was decrypted into, moved to its front.
    const int picsSize = picsEnd - picsStart;
    char* const front = plaintext.data();
    std::memmove(front, front + picsStart, static_cast<size_t>(picsSize));
    plaintext.truncate(picsSize);
    content.pics = std::move(plaintext);
  } else {
    // The older forms: the tree alone, or a map holding the tree and the pages record.
    Ordered whole = Parse(plaintext, 0, plaintext.size(), kTreeDepth + 1);
    if (!whole.is_object()) throw Error(QStringLiteral("project file: not a map"));
    if (whole.contains("DEV")) {
      if (!whole.contains("TS")) throw Error(QStringLiteral("project file: TS missing beside DEV"));
      content.devices = std::move(whole["DEV"]);
      content.ts = std::move(whole["TS"]);
    } else {
      content.devices = std::move(whole);
    }
    CheckTree(content.devices);
    CheckPages(content.ts);
  }
  return content;
}

namespace {

void CheckRoom(const std::string& zoneKey, const std::string& roomKey, const Ordered& room) {
  const auto roomName = [&] { return Key(zoneKey) + '.' + Key(roomKey); };
  for (auto device = room.begin(); device != room.end(); ++device) {
    const auto path = [&] { return roomName() + '.' + Key(device.key()); };
    const Ordered& record = device.value();
    if (!record.is_object()) throw Error(QStringLiteral("device '%1' is not a map").arg(path()));
    auto code = record.find("CODE");
    if (code == record.end() || !code->is_string())
      throw Error(QStringLiteral("device '%1' has no CODE text").arg(path()));
    auto inst = record.find("INST");
    if (inst == record.end() || !inst->is_object())
      throw Error(QStringLiteral("device '%1' has no INST map").arg(path()));
    for (auto param = inst->begin(); param != inst->end(); ++param)
      CheckValues(param.value(), [&] { return QStringLiteral("parameter '%1.%2'").arg(path(), Key(param.key())); });
    // Members beside the two are nobody's, yet kept and saved: bounded as a field is.
    for (auto other = record.begin(); other != record.end(); ++other)
      if (other.key() != "CODE" && other.key() != "INST" && Levels(other.value()) > kFieldDepth)
        throw Error(QStringLiteral("device '%1': '%2' nests deeper than %3 levels")
                        .arg(path(), Key(other.key()))
                        .arg(kFieldDepth));
  }
}

}  // namespace

void CheckTree(const Ordered& devices) {
  if (!devices.is_object()) throw Error(QStringLiteral("project tree is not a map"));
  // Of several faults the first in the tree's order is thrown. Names are put together only
  // for a message.
  qint64 roomsSeen = 0, devicesSeen = 0;
  for (auto zone = devices.begin(); zone != devices.end(); ++zone) {
    if (!zone.value().is_object()) throw Error(QStringLiteral("zone '%1' is not a map").arg(Key(zone.key())));
    roomsSeen += static_cast<qint64>(zone.value().size());
    if (roomsSeen > kMaxRooms) throw Error(QStringLiteral("project tree holds more than %1 rooms").arg(kMaxRooms));
    for (auto room = zone.value().begin(); room != zone.value().end(); ++room) {
      if (!room.value().is_object())
        throw Error(QStringLiteral("room '%1' is not a map").arg(Key(zone.key()) + '.' + Key(room.key())));
      devicesSeen += static_cast<qint64>(room.value().size());
      if (devicesSeen > kMaxDevices)
        throw Error(QStringLiteral("project tree holds more than %1 devices").arg(kMaxDevices));
      CheckRoom(zone.key(), room.key(), room.value());
    }
  }
}

void CheckPages(const Ordered& ts) {
  if (!ts.is_object()) throw Error(QStringLiteral("pages record is not a map"));
  for (auto page = ts.begin(); page != ts.end(); ++page) {
    const auto where = [&] { return QStringLiteral("page '%1'").arg(Key(page.key())); };
    if (!page.value().is_object()) throw Error(where() + QStringLiteral(" is not a map"));
    for (auto field = page.value().begin(); field != page.value().end(); ++field) {
      const auto name = [&] { return where() + QStringLiteral(" field '%1'").arg(Key(field.key())); };
      if (field.value().is_object())
        CheckValues(field.value(), name);
      else
        CheckValue(field.value(), name);
    }
  }
}

void UpgradeOldRecords(Ordered& devices) {
  if (!devices.is_object()) return;
  for (auto& zone : devices) {
    if (!zone.is_object()) continue;
    for (auto& room : zone) {
      if (!room.is_object()) continue;
      for (auto& device : room) UpgradeDevice(device);
    }
  }
}

}  // namespace project_file
