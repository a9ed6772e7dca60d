#pragma once
// The plaintext of project files (before the token cipher) in its three forms, the shape
// checks of what a file brings, and the upgrade of old device records.

#include <QByteArray>
#include <optional>
#include <string_view>

#include "core/base/state.h"

class Fernet;

namespace project_file {

// Bounds on what opening reads: the file itself, and so its plaintext.
inline constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

// Levels a value of a field may nest: a list of texts is one, a list of lists two.
inline constexpr int kFieldDepth = 64;

// Nesting of the two records (the top map is depth 1): project tree zones -> rooms -> devices
// -> device record -> INST -> parameter record, then a field's value; pages record pages ->
// page -> field map, then a field's value. A text nested deeper than that is refused as it is
// read, before anything is built.
inline constexpr int kTreeDepth = 6 + kFieldDepth;
inline constexpr int kPagesDepth = 3 + kFieldDepth;

// Counts far above any building, so that a damaged or hostile record is refused before the
// windows are filled from it.
inline constexpr int kMaxRooms = 50000;
inline constexpr int kMaxDevices = 500000;

// The three items a project file holds. An older form brings no picture store: the one in
// memory stays.
struct Content {
  Ordered devices = Ordered::object();
  Ordered ts = Ordered::object();
  std::optional<QByteArray> pics;

  Content() = default;
  Content(Content&&) = default;
  Content& operator=(Content&&) = default;
  // A tree that was read but not taken over is freed on the workers.
  ~Content();
};

// True when the picture store holds the section marker and so cannot be saved.
bool PicturesHoldMarker(const QByteArray& pics);

// The current-form plaintext: marker, tree JSON, marker, pages JSON, marker, picture store.
// Throws Error when the picture store holds the marker.
QByteArray Plaintext(const Ordered& devices, const Ordered& ts, const QByteArray& pics);

// Writes a project file: the whole token exists before the file is touched, and the old file is
// replaced only once the new one is completely written, so a save killed at any moment leaves
// the complete old or the complete new file. Throws Error (too large, marker in the pictures,
// write failure).
void Save(const QString& path, const Fernet& cipher, const Ordered& devices, const Ordered& ts, const QByteArray& pics);

// Takes over a plaintext of any of the three forms into new values, after checking that
// they have the shape of a project; throws on anything else. Nothing in memory is touched.
// A plaintext handed over (moved in) lends its buffer to the picture store.
Content Read(QByteArray plaintext);

// Shape checks: throw Error naming what is wrong. A field holds a value: a text, a number,
// true, false, null or a list (of anything), nested at most kFieldDepth levels.
// Project tree: zones -> rooms -> devices -> {CODE: text, INST: {name: {key: value}}}, at most
// kMaxRooms rooms and kMaxDevices devices.
// Pages record: page key -> page record whose fields are values or maps of values.
void CheckTree(const Ordered& devices);
void CheckPages(const Ordered& ts);

// Rewrites the fixed fields of the "+samsung_tv" and "+sonos" records of older versions.
// Keeps the IP address an option already holds; passes over what is not shaped as a record.
void UpgradeOldRecords(Ordered& devices);

}  // namespace project_file
