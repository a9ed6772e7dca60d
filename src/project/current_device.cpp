/*
 * Resolves a zone, room and device selection to its record by walking down the project tree one
 * map at a time through Child. The results are references into that tree, so writing through them
 * changes the project. A missing step throws an Error that names the level and key.
 */
#include "project/current_device.h"

#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

namespace {
Ordered& Child(Ordered& map, const QString& key, const char* what) {
  if (!map.is_object()) throw Error(QStringLiteral("%1 '%2': parent is no map").arg(QLatin1String(what), key));
  // A lookup with find adds no entry for an unknown key.
  auto it = map.find(S(key));
  if (it == map.end()) throw Error(QStringLiteral("no %1 '%2'").arg(QLatin1String(what), key));
  return *it;
}
}  // namespace

Ordered& CurrentDevice(Main& w) {
  // Room and device are optional and dereferenced below, so both are checked first.
  if (!w.Room_Cur) throw Error(QStringLiteral("no current room"));
  if (!w.Device_Cur) throw Error(QStringLiteral("no current device"));
  return DeviceAt(w, w.Station_Cur, *w.Room_Cur, *w.Device_Cur);
}

Ordered& DeviceAt(Main& w, const QString& zone, const QString& room, const QString& device) {
  return Child(Child(Child(w.Devices, zone, "zone"), room, "room"), device, "device");
}

Ordered& ParameterOf(Ordered& device, const QString& name) {
  return Child(Child(device, QStringLiteral("INST"), "field"), name, "parameter");
}

Ordered& CurrentParameter(const QString& name) {
  if (!window) throw Error(QStringLiteral("no main window"));
  return ParameterOf(CurrentDevice(*window), name);
}

QString Field(const Ordered& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) throw Error(QStringLiteral("no field %1").arg(QLatin1String(key)));
  if (it->is_string()) return Q(it->get<std::string>());
  if (it->is_null()) return QString();
  // A number 15 comes back as "15"; null was already turned into an empty text.
  return Q(it->dump());
}
