/*
 * Moves channel texts between a device's option string and a dialog's table. The dialog's fields,
 * reached through cells_, hold the state: Show draws them, Port_Changed updates them and
 * OptionText reads them. Init must come before Close, since it records the device that Close
 * stores into.
 */
#include "gui/dialogs/channel_table.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/designer.h"
#include "gui/kit/instances.h"
#include "gui/main/address_menu.h"
#include "gui/main/main_window.h"

namespace {}  // namespace

// The window, guard flag and kind are kept by pointer or reference, and each cell points at a
// field, so all of them must outlive this object.
ChannelTable::ChannelTable(QMainWindow* window, bool& changing, const channel_option::Kind& kind, QString parameter,
                           QString target, QStringList labels, std::vector<ChannelCell> cells)
    : window_(window),
      changing_(changing),
      kind_(kind),
      parameter_(std::move(parameter)),
      target_(std::move(target)),
      labels_(std::move(labels)),
      cells_(std::move(cells)) {}

void ChannelTable::Init() {
  // Start empty, so a failed load never shows or stores the previous device's addresses.
  for (ChannelCell& cell : cells_) cell.value->clear();
  // Without this reset, a failed load would let Close write into the device of the previous Init.
  device_.reset();
  window_->show();
  try {
    // Looked up before device_ is set, so a missing parameter leaves device_ empty.
    const Ordered& param = PROJECT.CurrentParameter(parameter_);
    // Close stores here even if a controller message makes another device current meanwhile.
    device_ = PROJECT.CurrentPath();
    const channel_option::Read read = channel_option::ReadChannels(kind_, Field(param, "OPT"));
    // A skipped entry is only traced; the values that could be read are still loaded.
    for (const QString& note : read.skipped) WriteLine(TraceText(Error(note)));
    for (ChannelCell& cell : cells_) *cell.value = read.values.value(cell.key);
  } catch (...) {
    WriteTrace();
  }
  Show();
}

void ChannelTable::Show() {
  // Filling cells raises itemChanged, and Port_Changed would redraw again from inside the redraw.
  // The catch below makes sure that the flag is cleared even after an error.
  changing_ = true;
  try {
    auto* port = W<QTableWidget>(window_, "Port");
    port->clearContents();
    const int width = port->width();
    const double third = width / 3.0;
    port->setColumnWidth(0, static_cast<int>(third));
    port->setColumnWidth(1, static_cast<int>(third));
    // The last column takes the rest less one pixel: a width of 500 gives 166, 166 and 165, which
    // stays inside the table.
    port->setColumnWidth(2, static_cast<int>(width - third - third - 1));
    port->setItem(0, 0, LabelCell(QStringLiteral("Канал")));
    port->setItem(0, 1, LabelCell(QStringLiteral("SET")));
    port->setItem(0, 2, LabelCell(QStringLiteral("STATE")));
    for (int i = 0; i < labels_.size(); ++i) port->setItem(i + 1, 0, LabelCell(labels_[i]));
    // Row 0 holds the headings, so cell.row counts from there; the table owns the new items.
    for (const ChannelCell& cell : cells_) port->setItem(cell.row, cell.column, new QTableWidgetItem(*cell.value));
  } catch (...) {
    WriteTrace();
  }
  changing_ = false;
}

void ChannelTable::Port_Changed(QTableWidgetItem* item) {
  if (changing_ || !item) return;
  try {
    // Read everything first: the redraw below frees the item inside its own change signal.
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    if (channel_option::IsChannelText(text)) {
      // A position that matches no cell, such as a label, changes no field.
      for (ChannelCell& cell : cells_)
        if (cell.row == row && cell.column == column) *cell.value = text;
    }
    // A refused text gives way to the field's text; other accepted edits stay.
    Show();
  } catch (...) {
    WriteTrace();
  }
}

void ChannelTable::ContextMenu(QContextMenuEvent* event) {
  try {
    auto* port = W<QTableWidget>(window_, "Port");
    if (!address_menu::Inside(window_, port, event->pos().x(), event->pos().y())) return;
    const QList<QTableWidgetItem*> selected = port->selectedItems();
    if (selected.isEmpty()) return;
    // The first selected item decides, not the cell under the pointer; only the SET and STATE
    // columns have a menu.
    const int column = selected.first()->column();
    if (column != 1 && column != 2) return;
    // The global main window, not the dialog's own window_.
    if (!::window) throw Error(QStringLiteral("no main window"));
    address_menu::Run(window_, *::window, port, window_->mapToGlobal(event->pos()), target_, /*offer_project=*/true);
  } catch (...) {
    WriteTrace();
  }
}

QString ChannelTable::OptionText() const {
  QMap<QString, QString> values;
  // Values go in by key, so the order of cells_ does not matter, and of two cells with one key the
  // later would win.
  for (const ChannelCell& cell : cells_) values.insert(cell.key, *cell.value);
  return channel_option::WriteChannels(kind_, values);
}

void ChannelTable::Close() {
  // Made before closing, so the trace can still name the text when there is no device.
  const QString text = OptionText();
  // Closing never depends on the store: a vanished device or parameter only leaves a trace.
  window_->close();
  try {
    if (!device_) throw Error(QStringLiteral("no device was loaded; '%1' is not stored").arg(text));
    // Found again by path, since the project may have changed while the dialog was open.
    Ordered& param = PROJECT.Parameter(device_, parameter_);
    param["OPT"] = S(text);
  } catch (...) {
    WriteTrace();
  }
}
