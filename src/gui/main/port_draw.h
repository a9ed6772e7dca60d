#pragma once
// The port table of the current device: header row, one row per parameter, grey cells
// where the device library says a field does not apply.

#include <QString>

#include "core/base/state.h"

// The code of a type family: a code with "_" that begins neither with "_" nor "+" is cut
// after its first "_" (thermostat make-up letters dropped); any other code stays whole.
QString BaseCode(const QString& code);

// The text a port cell shows: a text field up to its first "|" (an option shows its kind), a
// value of another kind whole, as its JSON text. Throws when the record lacks the field.
QString PortCellText(const Ordered& record, const char* key);
