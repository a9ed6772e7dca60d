#pragma once
// The device library: the sheet "DEVICES" of "LumoKNX.xdev" read into the six
// library tables DEVICES, PARA, MIX, CODE, OPT_DEF and OPT_SW (shell/state.h).

#include <vector>

#include "core/base/state.h"

// Fills the six tables from the row maps of the sheet (element i is row number i+1;
// column title -> cell text). The tables start empty. Throws Error naming the column
// at the first row that needs a column the sheet lacks.
void FillLibrary(const std::vector<Ordered>& rows);
// Reads Xlsx(APP_PATH + "LumoKNX.xdev", "DEVICES") and fills the tables.
void LoadLibrary();
