#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "link/knx.h"
#include "link/threads.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

namespace {
// A monitor line "zone.room.device..." selects that device; fewer parts select nothing.
bool SelectFromLine(Main& w, const char* list) {
  QListWidgetItem* line = W<QListWidget>(&w, list)->currentItem();
  if (!line) return false;
  const QStringList parts = line->text().split(QLatin1Char('.'));
  if (parts.size() < 3) return false;
  w.Station_Cur = parts[0];
  w.Room_Cur = parts[1];
  w.Device_Cur = parts[2];
  return true;
}

// Toggles the automatic scrolling of one monitor; the button shows what a click does next.
void ToggleScroll(Main& w, bool& scrolling, const char* button) {
  scrolling = !scrolling;
  W<QPushButton>(&w, button)->setText(scrolling ? QStringLiteral("▶") : QStringLiteral("||"));
}

template <class F>
void Handler(F body) {
  try {
    body();
  } catch (...) {
    WriteTrace();
  }
}
}  // namespace

void Main::KNX_Refresh_Click() {
  Handler([] { TCP_KNX->Send(QStringLiteral("REFRESH")); });
}

void Main::KNX_Stop_Click() {
  Handler([] { TCP_KNX->Send(QStringLiteral("STOP")); });
}

void Main::KNX_Start_Click() {
  Handler([] { TCP_KNX->Send(QStringLiteral("START")); });
}

void Main::KNX_Clear_Click() {
  Handler([this] { W<QListWidget>(this, "KNX_Tcp")->clear(); });
}

void Main::LUMO_Clear_Click() {
  Handler([this] { W<QListWidget>(this, "LUMO_Tcp")->clear(); });
}

void Main::KNX_Scroll_Click() {
  Handler([this] { ToggleScroll(*this, KNX_IsScroll, "KNX_Scroll"); });
}

void Main::LUMO_Scroll_Click() {
  Handler([this] { ToggleScroll(*this, LUMO_IsScroll, "LUMO_Scroll"); });
}

void Main::LUMO_Tcp_Click() {
  if (Changing) return;
  Handler([this] {
    if (SelectFromLine(*this, "LUMO_Tcp")) Show();
  });
}

void Main::KNX_Tcp_Click() {
  if (Changing) return;
  Handler([this] {
    if (SelectFromLine(*this, "KNX_Tcp")) Show();
  });
}

// The network scan comes with the controller link; the button stays as it is until then.
void Main::Scan_Clicked() {}
