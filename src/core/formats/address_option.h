#pragma once
// Network addresses: the dotted IPv4 text, the MAC text, and the option strings "ip|ADDRESS"
// and "ipm|ADDRESS,MAC" of parameter `on`.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace formats {

// The four numbers of a dotted IPv4 text: exactly four "."-parts, each a whole number from
// 0 to 255 (blanks around it and a sign allowed). None for anything else.
std::optional<std::array<int, 4>> DottedQuad(const QString& text);
// The same four numbers as plain decimal texts ("010" gives "10"); empty when none.
QStringList AddressParts(const QString& text);

// The address of a device: a dotted quad whose first and last numbers are not 0.
bool IsDeviceAddress(const QString& text);
// A MAC address: six ":"-parts of exactly two hexadecimal digits, either case.
bool IsMacAddress(const QString& text);

struct Addresses {
  QString ip;
  QString mac;
};
// The first two ","-parts of the payload between the first "|" and the next one (or the end);
// a missing MAC part is empty. Throws Error when the text holds no "|".
Addresses ReadAddresses(const QString& option);
// "ip|" and the address, or for "ipm" "ipm|", the address, "," and the MAC; no checks.
QString WriteAddresses(const QString& kind, const Addresses& values);

}  // namespace formats
