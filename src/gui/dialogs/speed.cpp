/*
 * Ties six speed strings to a shared code table, which handles the dialog's opening, drawing, cell
 * changes and closing.
 */
#include "gui/dialogs/speed.h"

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/dialogs/dialog_frame.h"

namespace {
// Each half loses its fraction separately: a width of 301 gives 150 and 150, one pixel short of
// the table.
std::array<int, 2> Widths(int width) { return {static_cast<int>(width / 2.0), static_cast<int>(width - width / 2.0)}; }
}  // namespace

Speed::Speed() : table_(this, Changing, formats::SpeedNames(), {&auto_, &low, &medium, &high, &quiet, &turbo}, Widths) {
  try {
    BuildFrame(this);
    WirePortChanges(this);
  } catch (...) {
    WriteTrace();
  }
}

void Speed::Port_Changed(QTableWidgetItem* item) { table_.Port_Changed(item); }

void Speed::Init() { table_.Init(); }

void Speed::Show() { table_.Show(); }

void Speed::Close_clicked() { table_.Close_clicked(); }
