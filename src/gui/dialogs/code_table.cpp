/*
 * Edits six code values of one device parameter in a two-column table. Load fills the fields
 * behind values_ and Show draws them; Port_Changed copies edits back unchecked, and Close_clicked
 * checks the table before it stores. opened_ ties loading and storing to the same device.
 */
#include "gui/dialogs/code_table.h"

#include <QMainWindow>
#include <QStringList>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/designer.h"

namespace {
// Replaces the text of the cell that stops the dialog from closing.
const QString kErrorMark = QStringLiteral("ошибка");

// Throws the note just to catch it, so that WriteTrace runs with a current exception as it does
// elsewhere.
void Trace(const QString& what) {
  try {
    throw Error(what);
  } catch (...) {
    WriteTrace();
  }
}
}  // namespace

// The names and the guard are held by reference and the fields by pointer, so they must live as
// long as the table.
CodeTable::CodeTable(QMainWindow* window, bool& changing, const formats::CodeNames& names,
                     std::array<QString*, 6> values, Widths widths)
    : window_(window), changing_(changing), names_(names), values_(values), widths_(widths) {}

void CodeTable::Init() { Load(PROJECT.OpenedPath()); }

void CodeTable::Load(const std::optional<DevicePath>& device) {
  // Close_clicked may pass opened_ itself, and then this assignment changes nothing.
  opened_ = device;
  for (QString* v : values_) v->clear();
  window_->show();
  if (device) {
    try {
      const formats::CodesRead read =
          formats::ReadCodes(names_, Field(PROJECT.Parameter(device, names_.parameter), "OPT"));
      // An index with no value read leaves its field empty.
      for (size_t i = 0; i < values_.size(); ++i) *values_[i] = read.values.value(static_cast<int>(i));
      for (const QString& note : read.skipped) Trace(note);
    } catch (...) {
      WriteTrace();
      for (QString* v : values_) v->clear();  // never another device's values
    }
  }
  Show();
}

void CodeTable::Show() {
  // Stops Port_Changed from answering the item changes made here.
  changing_ = true;
  try {
    auto* port = W<QTableWidget>(window_, "Port");
    port->clearContents();
    const std::array<int, 2> widths = widths_(port->width());
    port->setColumnWidth(0, widths[0]);
    port->setColumnWidth(1, widths[1]);
    port->setItem(0, 0, LabelCell(QStringLiteral("режим")));
    port->setItem(0, 1, LabelCell(QStringLiteral("значение")));
    // Table rows 1 to 6 stand for indexes 0 to 5, since row 0 holds the headings.
    for (int row = 1; row <= 6; ++row) port->setItem(row, 0, LabelCell(names_.rows.value(row - 1)));
    for (int row = 1; row <= 6; ++row)
      port->setItem(row, 1, new QTableWidgetItem(*values_[static_cast<size_t>(row - 1)]));
  } catch (...) {
    WriteTrace();
  }
  changing_ = false;
}

void CodeTable::Port_Changed(QTableWidgetItem* item) {
  if (changing_) return;
  try {
    // Everything is read before the redraw frees the item.
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    if (column != 1) return;
    // The row test keeps the index between 0 and 5. Bad text is accepted here and refused only on
    // Close.
    if (row >= 1 && row <= 6) *values_[static_cast<size_t>(row - 1)] = text;
    Show();
  } catch (...) {
    WriteTrace();
  }
}

// Works in three steps: find the parameter, check the cells, store. A bad cell keeps the window
// open.
void CodeTable::Close_clicked() {
  Ordered* parameter = nullptr;
  try {
    parameter = &PROJECT.Parameter(opened_, names_.parameter);
  } catch (...) {
    // Nothing to store into: the installer is not kept in the dialog.
    WriteTrace();
    window_->close();
    return;
  }
  int bad = -1;
  try {
    auto* port = W<QTableWidget>(window_, "Port");
    QStringList texts;
    for (int row = 1; row <= 6; ++row) {
      const QTableWidgetItem* cell = port->item(row, 1);
      if (!cell) {
        // Rows before the missing cell are still checked and win: with row 4 missing and the
        // second text bad, first is 1 and bad becomes 2.
        bad = row;
        break;
      }
      texts.append(cell->text());
    }
    const int first = formats::FirstBadCode(texts);
    if (first >= 0) bad = first + 1;
    if (bad > 0) {
      // The guard is off, so a change signal passed on to Port_Changed puts the mark into the
      // field as well.
      port->setItem(bad, 1, new QTableWidgetItem(kErrorMark));
      return;
    }
  } catch (...) {
    WriteTrace();
    return;
  }
  try {
    QStringList values;
    for (const QString* v : values_) values.append(*v);
    const QString text = formats::WriteCodes(names_, values);
    // Only the kind and its bar means that there are no values. Nothing is stored then; the saved
    // values are loaded again and the window stays.
    if (text == names_.kind + QLatin1Char('|')) {
      Load(opened_);
      return;
    }
    window_->close();
    (*parameter)["OPT"] = S(text);
  } catch (...) {
    WriteTrace();
    // Load also shows the window, so a failed store brings the dialog back with the project's
    // values.
    Load(opened_);
  }
}
