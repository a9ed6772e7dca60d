#pragma once
// The device a parameter dialog was opened for.

#include <QString>
#include <optional>

#include "shell/state.h"

// Zone, room and device name of the main window's current device, remembered when a dialog
// opens, so that its Close stores into that device even after a controller message or a
// click made another one current meanwhile.
struct OpenedDevice {
  QString zone;
  QString room;
  QString device;
};

// The current device of the main window; throws Error when there is none.
OpenedDevice CurrentOpened();
// The parameter record `name` of a remembered device; throws Error when the device or the
// parameter is gone (or was never known).
Ordered& OpenedParameter(const std::optional<OpenedDevice>& opened, const QString& name);
