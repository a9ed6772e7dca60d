#pragma once
// How a save dialog completes a chosen file name from its name filter.

#include <QString>

namespace file_name {

// The extension of the first pattern of a name filter, without its dot: "lumoknx" for
// "Lumo.KNX (*.lumoknx)"; empty when that pattern names no plain extension ("*", "*.*", "a*").
QString FilterSuffix(const QString& nameFilter);

// The path with ".suffix" appended when its file name has no extension of its own; a name
// with any extension, a name ending in a dot and an empty suffix leave the path as it is.
QString Completed(const QString& path, const QString& suffix);

}  // namespace file_name
