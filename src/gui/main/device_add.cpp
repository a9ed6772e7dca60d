// Adding a device of a library type to the current room, and the type information.

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/base/trace.h"
#include "gui/kit/message_box.h"
#include "gui/main/main_window.h"
#include "gui/main/option_dialogs.h"

namespace {

void Refuse(QWidget* parent, const QString& text, const QString& informative = QString()) {
  Message refusal;
  refusal.title = QStringLiteral("LumoController");
  refusal.text = text;
  refusal.informative = informative;
  refusal.icon = QMessageBox::Critical;
  refusal.parent = parent;
  ShowMessage(refusal);
}

}  // namespace

void Main::Device_Add() {
  if (Changing) return;
  try {
    auto* station = W<QListWidget>(this, "Station");
    auto* room = W<QListWidget>(this, "Room");
    if (!station->currentItem() || !room->currentItem()) {
      Refuse(this, QStringLiteral("Выберите помещение"));
      return;
    }
    if (!device_creation::BelowLimit(PROJECT, OPTIONS)) {
      Refuse(this, QStringLiteral("Ошибка"), QStringLiteral("Превышено количество устройств"));
      return;
    }
    QListWidgetItem* typeItem = W<QListWidget>(this, "Device_Type")->currentItem();
    if (!typeItem) throw Error(QStringLiteral("no device type selected"));
    const QString typeName = typeItem->text();
    const QString base = device_creation::BaseName(typeName);
    if (!PROJECT.Room_Cur) throw Error(QStringLiteral("no current room"));
    const QString zoneName = PROJECT.Station_Cur;
    const QString roomName = *PROJECT.Room_Cur;
    const QString name = device_creation::UniqueName(PROJECT.Devices.at(S(zoneName)).at(S(roomName)), base);

    // Copies: the make-up extends them, the library's stay as they are.
    auto [code, list] = device_creation::TypeCodeAndParameters(typeName);
    if (device_creation::NeedsMakeUp(code)) MakeUpThermostat(code, list);

    // The record is complete before it enters the tree: nothing half built is ever seen.
    Ordered record = device_creation::BuildDevice(code, list);

    // The tree may have changed while the make-up dialog was open. The room the device went
    // into becomes current again, even if a redraw meanwhile moved the selection: the name
    // editor below must open on the new device.
    device_creation::Insert(PROJECT, zoneName, roomName, base, name, std::move(record));

    Show();
    Device_List_Fill();
    auto* device = W<QListWidget>(this, "Device");
    if (QListWidgetItem* item = device->currentItem()) device->editItem(item);
  } catch (...) {
    WriteTrace();
  }
}

void Main::Device_Type_Click() {
  if (Changing) return;
  try {
    QListWidgetItem* item = W<QListWidget>(this, "Device_Type")->currentItem();
    if (!item) throw Error(QStringLiteral("no device type selected"));
    const QString code = Field(DEVICES.at(S(item->text())), "CODE");
    QString info = Field(CODE.at(S(code)), "INST");
    info.replace(QStringLiteral("<>"), QStringLiteral("\n"));
    QWidget* target = W<QWidget>(this, "Dev_Info");
    if (auto* label = qobject_cast<QLabel*>(target))
      label->setText(info);
    else if (auto* edit = qobject_cast<QTextEdit*>(target))
      edit->setPlainText(info);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
      plain->setPlainText(info);
    else if (auto* line = qobject_cast<QLineEdit*>(target))
      line->setText(info);
    else
      throw Error(QStringLiteral("Dev_Info shows no text"));
  } catch (...) {
    WriteTrace();
  }
}
