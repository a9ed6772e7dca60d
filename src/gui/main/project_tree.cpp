// Selection and editing of the project tree: zones, rooms and devices.

#include <QListWidget>

#include "gui/main/main_window.h"
#include "core/base/state.h"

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
    if (TakeCurrent(W<QListWidget>(this, "Station"), Model.Station_Cur)) Show();
  } catch (...) {
    // Selection errors are dropped.
  }
}

void Main::Room_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Room"), Model.Room_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Device"), Model.Device_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_List_Click(int, int) {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device_List"));
    if (!text) return;
    if (Model.SelectPath(*text)) Show();
  } catch (...) {
  }
}

void Main::Room_Add() {
  if (Changing) return;
  try {
    auto* room = W<QListWidget>(this, "Room");
    if (!W<QListWidget>(this, "Station")->currentItem()) return;
    Model.AddRoom();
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
    Model.DeleteRoom(*name);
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
    if (!zone || !room || !name || !Model.Room_Cur) return;
    Model.DeleteDevice(*name);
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
    Model.RenameRoom(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}

void Main::Device_Changed() {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device"));
    if (!text || !Model.Room_Cur) return;
    Model.RenameDevice(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}
