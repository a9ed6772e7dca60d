/*
 * Remembers a device by its three names and later finds one of its parameter records by them. The
 * path is walked afresh on each call, so a device removed in between gives an Error instead of a
 * stale reference.
 */
#include "dialogs/opened_device.h"

#include "project/current_device.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

namespace {
// Uses find because operator[] would add a missing key to the project; `what` only names the level
// in the error.
Ordered& Child(Ordered& map, const QString& key, const char* what) {
  if (!map.is_object()) throw Error(QStringLiteral("%1 '%2': parent is no map").arg(QLatin1String(what), key));
  auto it = map.find(S(key));
  if (it == map.end()) throw Error(QStringLiteral("no %1 '%2'").arg(QLatin1String(what), key));
  return *it;
}
}  // namespace

OpenedDevice CurrentOpened() {
  if (!window) throw Error(QStringLiteral("no main window"));
  CurrentDevice(*window);  // throws when the selection names no device
  // Room and device are dereferenced only after the check above has passed.
  return {window->Station_Cur, *window->Room_Cur, *window->Device_Cur};
}

Ordered& OpenedParameter(const std::optional<OpenedDevice>& opened, const QString& name) {
  if (!opened) throw Error(QStringLiteral("the dialog was opened for no device"));
  if (!window) throw Error(QStringLiteral("no main window"));
  Ordered& zone = Child(window->Devices, opened->zone, "zone");
  Ordered& room = Child(zone, opened->room, "room");
  Ordered& device = Child(room, opened->device, "device");
  // Parameters lie one level below the device, under INST.
  return Child(Child(device, QStringLiteral("INST"), "field"), name, "parameter");
}
