// Selection and editing of the project tree: zones, rooms and devices.

#include <QListWidget>

#include "gui/main/main_window.h"
#include "core/formats/replace.h"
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

// Moves the value under `old` to the end of `level` under `fresh`; refused (false) when
// `fresh` is taken already, the unchanged name included, or `old` names nothing.
bool Rename(Ordered& level, const std::optional<QString>& old, const QString& fresh) {
  if (!old || level.contains(S(fresh)) || !level.contains(S(*old))) return false;
  Ordered value = std::move(level.at(S(*old)));
  level.erase(S(*old));
  level[S(fresh)] = std::move(value);
  return true;
}

}  // namespace

void Main::Station_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Station"), Station_Cur)) Show();
  } catch (...) {
    // Selection errors are dropped.
  }
}

void Main::Room_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Room"), Room_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_Click(int, int) {
  if (Changing) return;
  try {
    if (TakeCurrent(W<QListWidget>(this, "Device"), Device_Cur)) Show();
  } catch (...) {
  }
}

void Main::Device_List_Click(int, int) {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device_List"));
    if (!text) return;
    const QStringList parts = text->split(QLatin1Char('.'));
    if (parts.size() < 3) return;  // not a device path
    Station_Cur = parts.value(0);
    Room_Cur = parts.value(1);
    Device_Cur = parts.value(2);
    Show();
  } catch (...) {
  }
}

void Main::Room_Add() {
  if (Changing) return;
  try {
    auto* room = W<QListWidget>(this, "Room");
    if (!W<QListWidget>(this, "Station")->currentItem()) return;
    Ordered& zone = Devices.at(S(Station_Cur));
    for (int n = 1; n <= 999; ++n) {
      const QString name = QStringLiteral("Комната %1").arg(n);
      if (zone.contains(S(name))) continue;
      zone[S(name)] = Ordered::object();
      Room_Cur = name;
      break;
    }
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
    Devices.at(S(Station_Cur)).erase(S(*name));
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
    if (!zone || !room || !name || !Room_Cur) return;
    Devices.at(S(Station_Cur)).at(S(*Room_Cur)).erase(S(*name));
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
    if (Rename(Devices.at(S(Station_Cur)), Room_Cur, Replace(*text))) Room_Cur = Replace(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}

void Main::Device_Changed() {
  if (Changing) return;
  try {
    const auto text = CurrentText(W<QListWidget>(this, "Device"));
    if (!text || !Room_Cur) return;
    if (Rename(Devices.at(S(Station_Cur)).at(S(*Room_Cur)), Device_Cur, Replace(*text))) Device_Cur = Replace(*text);
    Show();
    Device_List_Fill();
  } catch (...) {
  }
}
