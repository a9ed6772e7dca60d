// The monitor controls of the main window: the KNX monitor commands, the clear buttons, the
// auto-scroll toggles and the click on a monitor line.

#include <QListWidget>
#include <QPushButton>

#include "core/base/trace.h"
#include "gui/kit/designer.h"
#include "gui/kit/instances.h"
#include "gui/link/tcp_monitor.h"
#include "gui/main/main_window.h"

namespace {
void Command(const char* word) {
  if (TCP_KNX) TCP_KNX->Send(QString::fromLatin1(word));
}

void Empty(Main& w, const char* list) {
  try {
    W<QListWidget>(&w, list)->clear();
  } catch (...) {
    WriteTrace();
  }
}

// Toggles the auto-scroll of one monitor; the drawer trims and scrolls at its next step.
void ToggleScroll(Main& w, bool& scrolling, const char* button) {
  try {
    scrolling = !scrolling;
    W<QPushButton>(&w, button)->setText(scrolling ? QStringLiteral("▶") : QStringLiteral("||"));
  } catch (...) {
    WriteTrace();
  }
}

// A line that begins "zone.room.device" selects that device; a line of fewer parts selects
// nothing. Failures stay silent: a monitor line is no command.
void SelectFromLine(Main& w, const char* list) {
  if (w.Changing) return;
  try {
    QListWidgetItem* line = W<QListWidget>(&w, list)->currentItem();
    if (!line) return;
    if (PROJECT.SelectPath(line->text())) w.Show();
  } catch (...) {
  }
}
}  // namespace

void Main::KNX_Start_Click() { Command("START"); }

void Main::KNX_Stop_Click() { Command("STOP"); }

void Main::KNX_Refresh_Click() { Command("REFRESH"); }

void Main::KNX_Clear_Click() { Empty(*this, "KNX_Tcp"); }

void Main::LUMO_Clear_Click() { Empty(*this, "LUMO_Tcp"); }

void Main::KNX_Scroll_Click() { ToggleScroll(*this, KNX_IsScroll, "KNX_Scroll"); }

void Main::LUMO_Scroll_Click() { ToggleScroll(*this, LUMO_IsScroll, "LUMO_Scroll"); }

void Main::KNX_Tcp_Click() { SelectFromLine(*this, "KNX_Tcp"); }

void Main::LUMO_Tcp_Click() { SelectFromLine(*this, "LUMO_Tcp"); }
