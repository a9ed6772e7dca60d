/*
 * Checks and splits IPv4 and MAC texts, and converts between option strings and address pairs.
 * DottedQuad does the IPv4 parsing for both AddressParts and IsDeviceAddress. Reading and writing
 * options check no address, so callers must do that themselves.
 */
#include "core/formats/address_option.h"

#include "core/base/trace.h"
#include "core/formats/port_rules.h"

namespace formats {

std::optional<std::array<int, 4>> DottedQuad(const QString& text) {
  // Empty parts are kept, so "1.2.3.4." gives five parts and is refused.
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> numbers{};
  for (int i = 0; i < 4; ++i) {
    const std::optional<qint64> n = WholeNumber(parts[i]);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    numbers[static_cast<size_t>(i)] = static_cast<int>(*n);
  }
  return numbers;
}

QStringList AddressParts(const QString& text) {
  const auto quad = DottedQuad(text);
  if (!quad) return {};
  QStringList parts;
  for (int n : *quad) parts.append(QString::number(n));
  return parts;
}

bool IsDeviceAddress(const QString& text) {
  const auto quad = DottedQuad(text);
  return quad && (*quad)[0] != 0 && (*quad)[3] != 0;
}

bool IsMacAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 6) return false;
  for (const QString& part : parts) {
    if (part.size() != 2) return false;
    for (const QChar c : part)
      if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
          !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
        return false;
  }
  return true;
}

Addresses ReadAddresses(const QString& option) {
  const int bar = option.indexOf(QLatin1Char('|'));
  if (bar < 0) throw Error(QStringLiteral("address option string holds no '|'"));
  const QStringList parts = option.mid(bar + 1).section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
  return {parts.value(0), parts.value(1)};
}

QString WriteAddresses(const QString& kind, const Addresses& values) {
  QString text = kind + QLatin1Char('|') + values.ip;
  if (kind == QLatin1String("ipm")) text += QLatin1Char(',') + values.mac;
  return text;
}

}  // namespace formats
