/*
 * Ties six mode strings to a shared code table, which handles the dialog's opening, drawing, cell
 * changes and closing.
 */
#include "gui/dialogs/mode.h"

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/dialogs/dialog_frame.h"

namespace {
std::array<int, 2> Widths(int width) {
  // Both columns half the table less one pixel.
  const int half = static_cast<int>(width / 2.0 - 1);
  // The cast drops the fraction: a width of 301 gives 150.5 - 1 = 149.5, so both columns get 149.
  return {half, half};
}
}  // namespace

Mode::Mode() : table_(this, Changing, formats::ModeNames(), {&auto_, &cool, &heat, &dry, &eco, &fan}, Widths) {
  try {
    BuildFrame(this);
    WirePortChanges(this);
  } catch (...) {
    WriteTrace();
  }
}

void Mode::Port_Changed(QTableWidgetItem* item) { table_.Port_Changed(item); }

void Mode::Init() { table_.Init(); }

void Mode::Show() { table_.Show(); }

void Mode::Close_clicked() { table_.Close_clicked(); }
