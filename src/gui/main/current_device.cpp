/*
 * Turns the names selected in the window into references into the device tree, going down one
 * level at a time through Child. A write through a returned reference changes the tree itself, and
 * a missing level throws instead of being created.
 */
#include "gui/main/current_device.h"

#include "gui/main/main_window.h"
#include "gui/app/instances.h"
#include "core/base/trace.h"

namespace {
Ordered& Child(Ordered& map, const QString& key, const char* what) {
  if (!map.is_object()) throw Error(QStringLiteral("%1 '%2': parent is no map").arg(QLatin1String(what), key));
  auto it = map.find(S(key));
  if (it == map.end()) throw Error(QStringLiteral("no %1 '%2'").arg(QLatin1String(what), key));
  return *it;
}
}  // namespace

Ordered& CurrentDevice(Main& w) {
  if (!w.Room_Cur) throw Error(QStringLiteral("no current room"));
  if (!w.Device_Cur) throw Error(QStringLiteral("no current device"));
  Ordered& zone = Child(w.Devices, w.Station_Cur, "zone");
  Ordered& room = Child(zone, *w.Room_Cur, "room");
  return Child(room, *w.Device_Cur, "device");
}

Ordered& CurrentParameter(const QString& name) {
  if (!window) throw Error(QStringLiteral("no main window"));
  Ordered& device = CurrentDevice(*window);
  return Child(Child(device, QStringLiteral("INST"), "field"), name, "parameter");
}

QString Field(const Ordered& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) throw Error(QStringLiteral("no field %1").arg(QLatin1String(key)));
  if (it->is_string()) return Q(it->get<std::string>());
  if (it->is_null()) return QString();
  // A number 5 gives 5 and true gives true. Null is handled before this, as dump would print it as
  // the word null.
  return Q(it->dump());
}
