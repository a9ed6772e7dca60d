#pragma once
// Workbook reader: one sheet of a BIFF8 (.xls) or Office Open XML (.xlsx) workbook as a table.

#include <QString>
#include <string>
#include <vector>

#include "core/base/state.h"

// One sheet read into a table: element i is the row map of row number i+1,
// an ordered_json object column title -> cell text (UTF-8), one entry per column of the table.
std::vector<Ordered> Xlsx(const QString& file, const QString& name);  // throws Error on failure
// The text form of a number cell, as Python 3 prints a float (1.0, 0.5, 1e+16, 1.5e-05, -0.0, inf, nan).
std::string NumberText(double value);
