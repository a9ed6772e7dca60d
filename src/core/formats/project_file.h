#pragma once
// The plaintext of project files (before the token cipher) in its three forms, the shape
// checks of what a file brings, and the upgrade of old device records.

#include <QByteArray>
#include <optional>

#include "core/base/state.h"

class Fernet;

namespace project_file {

// Bounds on what opening reads: the file itself, and so its plaintext.
inline constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

// Nesting of the two records (the top map is depth 1): project tree zones -> rooms -> devices
// -> device record -> INST -> parameter record; pages record pages -> page -> field map. A text
// nested deeper than its record's shape is refused as it is read.
inline constexpr int kTreeDepth = 6;
inline constexpr int kPagesDepth = 3;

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
void Save(const QString& path, const Fernet& cipher, const Ordered& devices, const Ordered& ts,
          const QByteArray& pics);

// Takes over a plaintext of any of the three forms into new values, after checking that
// they have the shape of a project; throws on anything else. Nothing in memory is touched.
// A plaintext handed over (moved in) lends its buffer to the picture store.
Content Read(QByteArray plaintext);

// Shape checks: throw Error naming what is wrong.
// Project tree: zones -> rooms -> devices -> {CODE: text, INST: {name: {key: text}}}, at most
// kMaxRooms rooms and kMaxDevices devices.
void CheckTree(const Ordered& devices);
// Pages record: page key -> page record whose values are texts or maps of texts.
void CheckPages(const Ordered& ts);

// Rewrites the fixed fields of the "+samsung_tv" and "+sonos" records of older versions.
// Keeps the IP address an option already holds; passes over what is not shaped as a record.
void UpgradeOldRecords(Ordered& devices);

}  // namespace project_file
