/*
 * Ties six address strings, two for each colour, to a shared channel table and hands it the
 * dialog's events; only a cell click is handled apart, by opening the editor.
 */
#include "gui/dialogs/rgb.h"

#include <QTableWidget>

#include "core/base/trace.h"
#include "gui/dialogs/dialog_frame.h"

// The first number of an entry picks the colour in label order, so G and GS share 2; the second is
// 2 for the strings ending in S.
Rgb::Rgb()
    : table_(this, Changing, channel_option::Rgb(), QStringLiteral("rgb"), QStringLiteral("rgb"),
             {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")},
             {{1, 1, QStringLiteral("R"), &R},
              {2, 1, QStringLiteral("G"), &G},
              {3, 1, QStringLiteral("B"), &B},
              {1, 2, QStringLiteral("RS"), &RS},
              {2, 2, QStringLiteral("GS"), &GS},
              {3, 2, QStringLiteral("BS"), &BS}}) {
  try {
    BuildFrame(this);
    WirePort(this);
  } catch (...) {
    WriteTrace();
  }
}

void Rgb::Port_Changed(QTableWidgetItem* item) { table_.Port_Changed(item); }

void Rgb::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Rgb::Init() { table_.Init(); }

void Rgb::Show() { table_.Show(); }

void Rgb::Close_clicked() { table_.Close(); }

void Rgb::contextMenuEvent(QContextMenuEvent* event) { table_.ContextMenu(event); }
