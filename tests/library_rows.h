#pragma once
// Library rows as the workbook reader gives them: every row holds every column, in sheet order.

#include <initializer_list>
#include <string>
#include <vector>

#include "core/base/state.h"

inline std::vector<Ordered> SheetRows(const std::vector<std::string>& columns,
                                      std::initializer_list<std::vector<std::string>> rows) {
  std::vector<Ordered> out;
  for (const auto& cells : rows) {
    Ordered row = Ordered::object();
    for (size_t i = 0; i < columns.size(); ++i) row[columns[i]] = i < cells.size() ? cells[i] : "";
    out.push_back(row);
  }
  return out;
}
