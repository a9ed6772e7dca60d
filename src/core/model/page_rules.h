#pragma once
// Rules of the page editor's cells: page kinds, column widths, the yes/no toggle, titles,
// camera links and the rows of the favourites page. Widget-free.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/base/state.h"

namespace page_rules {

enum class PageKind { Room, Cameras, Favourites };

// By the exact key: a room of a zone whose name merely begins like a fixed page stays a room.
PageKind KindOf(const QString& key);

struct Widths {
  int first = 0;
  int second = 0;
};
// Title table: the second column a 3.5th of the width; room and favourites tables a 4.5th;
// the cameras table's first column a 7th.
Widths TitleWidths(int width);
Widths DeviceWidths(int width);
Widths CameraWidths(int width);

// "yes" -> "no", "no" -> "yes"; none for any other text.
std::optional<QString> Toggled(const QString& text);

// Whether a text holds a separator of project files, link messages or the picture store.
bool HoldsMarker(const QString& text);

// A typed title through the name cleaner; none when nothing is left or a marker stays.
std::optional<QString> Title(const QString& typed);

// A typed camera link without double quotes and apostrophes; none when it holds a marker.
std::optional<QString> CameraLink(const QString& typed);

// The favourites page's rows in its own order: device path and its value, leaving out the
// devices of rooms whose page is hidden. Rooms are found through the project tree, so names
// holding "." stay whole. Throws Error for a path whose room has no page.
QList<QPair<QString, QString>> FavouriteRows(const Ordered& pages, const Ordered& devices);

}  // namespace page_rules
