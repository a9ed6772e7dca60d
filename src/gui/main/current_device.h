#pragma once
// The device record that the main window's selection names, and one parameter of it.

#include <QString>

#include "core/base/state.h"

class Main;

// Devices[Station_Cur][Room_Cur][Device_Cur] of `w`; throws Error when the tree lacks it.
Ordered& CurrentDevice(Main& w);
// The parameter record `name` of the current device of the main window `window`; throws when absent.
Ordered& CurrentParameter(const QString& name);

// A text field of a library table or a record; numbers print as whole texts. Throws when absent.
QString Field(const Ordered& record, const char* key);
