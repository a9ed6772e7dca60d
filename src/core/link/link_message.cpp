#include "core/link/link_message.h"

#include "core/formats/text_codes.h"
#include <set>

#include "core/base/trace.h"

namespace link_message {

QList<QByteArray> Fields(const QByteArray& plaintext) {
  QList<QByteArray> fields;
  const QByteArray split(kSplit);
  int from = 0;
  for (;;) {
    const int at = plaintext.indexOf(split, from);
    if (at < 0) break;
    fields.append(plaintext.mid(from, at - from));
    from = at + split.size();
  }
  fields.append(plaintext.mid(from));
  return fields;
}

std::optional<QString> Text(const QList<QByteArray>& fields, int index) {
  if (index < 0 || index >= fields.size()) return std::nullopt;
  return StrictUtf8(fields[index]);
}

QString ControllerVersion(const QString& options) {
  const int at = options.indexOf(QStringLiteral("VER="));
  if (at < 0) return QStringLiteral("2.0");
  return options.mid(at + 4).section(QLatin1Char(','), 0, 0);
}

void SyncZones(Ordered& devices, const QStringList& zones) {
  if (!devices.is_object()) throw Error(QStringLiteral("project tree is not a map"));
  std::set<std::string> wanted;
  for (const QString& zone : zones) {
    const std::string name = S(zone);
    wanted.insert(name);
    if (!devices.contains(name)) devices[name] = Ordered::object();
  }
  std::vector<std::string> present;
  for (auto it = devices.begin(); it != devices.end(); ++it) present.push_back(it.key());
  for (const std::string& name : present)
    if (!wanted.count(name)) devices.erase(name);
}

}  // namespace link_message
