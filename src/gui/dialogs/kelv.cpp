/*
 * Binds four address strings to a shared channel table and hands it the dialog's events; only a
 * cell click is handled apart, by opening the editor.
 */
#include "gui/dialogs/kelv.h"

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/dialogs/dialog_frame.h"

// The first number of an entry follows the label order: W and WS have 1, C and CS have 2. The
// second is 2 for WS and CS.
Kelv::Kelv()
    : table_(this, Changing, channel_option::Kelvin(), QStringLiteral("temperature_k"), QStringLiteral("kelv"),
             {QStringLiteral("Теплый"), QStringLiteral("Холодный")},
             {{1, 1, QStringLiteral("W"), &W},
              {2, 1, QStringLiteral("C"), &C},
              {1, 2, QStringLiteral("WS"), &WS},
              {2, 2, QStringLiteral("CS"), &CS}}) {
  try {
    BuildFrame(this);
    WirePort(this);
  } catch (...) {
    WriteTrace();
  }
}

void Kelv::Port_Changed(QTableWidgetItem* item) { table_.Port_Changed(item); }

void Kelv::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Kelv::Init() { table_.Init(); }

void Kelv::Show() { table_.Show(); }

void Kelv::Close_clicked() { table_.Close(); }

void Kelv::contextMenuEvent(QContextMenuEvent* event) { table_.ContextMenu(event); }
