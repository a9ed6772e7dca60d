#pragma once
// Reading a whole file that has an upper bound on its size.

#include <QByteArray>
#include <QIODevice>
#include <optional>

// Everything from the current position to the end of `device`, or none when that is more than
// `max` bytes. Memory is taken for what the device holds, not for the bound, so a small file
// read under a large bound costs only its size. A read error ends the reading early; the
// caller checks the device for it.
std::optional<QByteArray> ReadAtMost(QIODevice& device, qint64 max);
