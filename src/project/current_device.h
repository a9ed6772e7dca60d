#pragma once
// The device record that the main window's selection names, and one parameter of it.

#include <QString>

#include "shell/state.h"

class Main;

// Devices[Station_Cur][Room_Cur][Device_Cur] of `w`; throws Error when the tree lacks it.
Ordered& CurrentDevice(Main& w);
// Devices[zone][room][device] of `w`; throws Error when the tree lacks it.
Ordered& DeviceAt(Main& w, const QString& zone, const QString& room, const QString& device);
// The parameter record `name` in INST of a device record; throws when absent.
Ordered& ParameterOf(Ordered& device, const QString& name);
// The parameter record `name` of the current device of the main window `window`; throws when absent.
Ordered& CurrentParameter(const QString& name);

// A text field of a library table or a record; numbers print as whole texts. Throws when absent.
QString Field(const Ordered& record, const char* key);
