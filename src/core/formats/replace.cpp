#include "core/formats/replace.h"

namespace {
// The separators of device paths, page keys, printed records and link messages.
const QString& Separators() {
  static const QString set = QStringLiteral("./,[]~!@#$%^&*()_-=+|\":;?><{}\n'");
  return set;
}

// The white space trimmed at the ends (QString::trimmed stops short of U+0085 and U+1680..).
bool TrimmedSpace(QChar c) {
  const ushort u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || (u >= 0x1C && u <= 0x20) || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}
}  // namespace

QString Replace(const QString& data) {
  QString out;
  out.reserve(data.size());
  for (const QChar c : data) {
    const QChar put = Separators().contains(c) ? QChar(' ') : c;
    // Only the plain blank collapses; tabs and other spaces inside stay.
    if (put == QChar(' ') && !out.isEmpty() && out.back() == QChar(' ')) continue;
    out.append(put);
  }
  int begin = 0;
  int end = out.size();
  while (begin < end && TrimmedSpace(out.at(begin))) ++begin;
  while (end > begin && TrimmedSpace(out.at(end - 1))) --end;
  return out.mid(begin, end - begin);
}
