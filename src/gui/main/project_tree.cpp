// Selection and editing of the project tree: zones, rooms and devices.

#include <QListWidget>

#include "core/base/state.h"
#include "gui/main/main_window.h"

namespace {

// The text of a list's current item, or none.
std::optional<QString> CurrentText(const QListWidget* list) {
  if (const QListWidgetItem* item = list->currentItem()) return item->text();
  return std::nullopt;
}

// Stores the text of the list's current item as the name of its level; false (nothing to
// redraw) when the list has no current item or the name is the stored one already.
template <typename Name>
bool TakeCurrent(const QListWidget* list, Name& stored) {
  const auto text = CurrentText(list);
  if (!text || text == stored) return false;
  stored = *text;
  return true;
}

}  // namespace

void Main::Station_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Station"), PROJECT.Station_Cur)) Show();
  } catch (...) {
    // Selection errors are dropped.
  }
}

void Main::Room_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Room"), PROJECT.Room_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Device"), PROJECT.Device_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_List_Click(int, int) {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device_List"));
    if (!text) return;
    if (PROJECT.SelectPath(*text)) Show();
  } catch (...) {
  }
}

void Main::Room_Add() {
  if (Changing) return;
  try {
    auto* room = W<QListWidget>(this, "Room");
    if (!W<QListWidget>(this, "Station")->currentItem()) return;
    PROJECT.AddRoom();
    Show();
    if (QListWidgetItem* item = room->currentItem()) room->editItem(item);
  } catch (...) {
    // Room editing shows nothing.
  }
}

void Main::Room_Del() {
  if (Changing) return;
  try {
    const auto zone = CurrentText(W<QListWidget>(this, "Station"));
    const auto name = CurrentText(W<QListWidget>(this, "Room"));
    if (!zone || !name) return;
    PROJECT.DeleteRoom(*name);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}

void Main::Device_Del() {
  if (Changing) return;
  try {
    const auto zone = CurrentText(W<QListWidget>(this, "Station"));
    const auto room = CurrentText(W<QListWidget>(this, "Room"));
    const auto name = CurrentText(W<QListWidget>(this, "Device"));
    if (!zone || !room || !name || !PROJECT.Room_Cur) return;
    PROJECT.DeleteDevice(*name);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}

void Main::Room_Changed() {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Room"));
    if (!text) return;
    PROJECT.RenameRoom(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}

void Main::Device_Changed() {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device"));
    if (!text || !PROJECT.Room_Cur) return;
    PROJECT.RenameDevice(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}
