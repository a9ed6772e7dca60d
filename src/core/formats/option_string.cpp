/*
 * Checks the kind before handing out the payload.
 */
#include "core/formats/option_string.h"

#include "core/base/trace.h"

namespace option_string {

QString PayloadOf(const QString& option, const QString& kind) {
  const int bar = option.indexOf(QLatin1Char('|'));
  if (bar < 0) throw Error(QStringLiteral("the option string holds no '|'"));
  // The match is exact, including case and blanks. For kind "macro", "macro|a|b" yields "a".
  if (option.left(bar) != kind) throw Error(QStringLiteral("the option string is not of kind '%1'").arg(kind));
  return option.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
}

}  // namespace option_string
