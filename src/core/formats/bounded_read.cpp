#include "core/formats/bounded_read.h"

#include <algorithm>

std::optional<QByteArray> ReadAtMost(QIODevice& device, qint64 max) {
  const qint64 known = device.isSequential() ? 0 : std::max<qint64>(0, device.size() - device.pos());
  if (known > max) return std::nullopt;
  QByteArray out;
  // One byte past what the device says it holds shows a file that grew meanwhile.
  out.reserve(static_cast<int>(known + 1));
  constexpr qint64 kStep = 1 << 16;
  for (;;) {
    const qint64 room = max + 1 - out.size();
    if (room <= 0) break;
    // Up to the known size and one byte past it at first, then in steps for a device that grew.
    const qint64 want = std::min(room, out.size() < known + 1 ? known + 1 - out.size() : kStep);
    const int old = out.size();
    out.resize(old + static_cast<int>(want));
    const qint64 n = device.read(out.data() + old, want);
    out.resize(old + static_cast<int>(std::max<qint64>(n, 0)));
    if (n <= 0) break;
  }
  if (out.size() > max) return std::nullopt;
  return out;
}
