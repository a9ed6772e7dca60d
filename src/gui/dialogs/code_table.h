#pragma once
// The table shared by the climate-mode and fan-speed dialogs: six named codes, checked and
// stored when the dialog closes.

#include <QString>
#include <array>
#include <optional>

#include "core/formats/code_option.h"
#include "core/model/project.h"

class QMainWindow;
class QTableWidgetItem;

class CodeTable {
 public:
  // Column widths from the table's width.
  using Widths = std::array<int, 2> (*)(int tableWidth);

  CodeTable(QMainWindow* window, bool& changing, const formats::CodeNames& names, std::array<QString*, 6> values,
            Widths widths);

  void Init();
  void Show();
  void Port_Changed(QTableWidgetItem* item);
  void Close_clicked();

 private:
  // Empties the values, shows the window and loads the values of `device`'s option string.
  void Load(const std::optional<DevicePath>& device);

  QMainWindow* window_;
  bool& changing_;
  const formats::CodeNames& names_;
  std::array<QString*, 6> values_;
  Widths widths_;
  std::optional<DevicePath> opened_;
};
