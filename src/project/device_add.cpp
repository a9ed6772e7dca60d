// Adding a device of a library type to the current room, and the type information.

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "dialogs/tms.h"
#include "project/current_device.h"
#include "project/main_window.h"
#include "project/port_rules.h"
#include "shell/instances.h"
#include "shell/message_box.h"
#include "shell/trace.h"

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

int CountDevices(const Ordered& devices) {
  int count = 0;
  for (const auto& zone : devices)
    for (const auto& room : zone) count += static_cast<int>(room.size());
  return count;
}

QString BaseName(const QString& typeName) {
  QString name = typeName.trimmed();
  const int blank = name.indexOf(QLatin1Char(' '));
  if (blank >= 0) name = name.left(blank);
  name.remove(QLatin1Char('_'));
  name.remove(QLatin1Char('+'));
  return name;
}

// The base name, or the first free "base N" for N up to 999.
QString UniqueName(const Ordered& room, const QString& base) {
  if (!room.contains(S(base))) return base;
  for (int n = 1; n <= 999; ++n) {
    const QString name = base + QLatin1Char(' ') + QString::number(n);
    if (!room.contains(S(name))) return name;
  }
  throw Error(QStringLiteral("no free name for '%1' in the room").arg(base));
}

QString WithoutX(const Ordered& templ, const char* key) { return Field(templ, key).remove(QLatin1Char('x')); }

// The parameter records of a new device; throws before anything reaches the project tree.
Ordered BuildParameters(const QString& code, const QStringList& list) {
  Ordered inst = Ordered::object();
  for (const QString& name : list) {
    if (name.isEmpty()) continue;
    const std::string mixKey = S(code + QLatin1Char(',') + name);
    const bool fromMix = MIX.contains(mixKey);
    if (!fromMix && !PARA.contains(S(name)))
      throw Error(QStringLiteral("no template for parameter '%1' of '%2'").arg(name, code));
    const Ordered& templ = fromMix ? MIX[mixKey] : PARA[S(name)];
    Ordered record = Ordered::object();
    for (const char* key : {"SET", "STATE", "MIN", "MAX", "STEP", "TYPE"}) record[key] = S(WithoutX(templ, key));
    inst[S(name)] = record;
    if (!fromMix) {
      auto temperature = inst.find("temperature");
      if (temperature != inst.end()) {
        (*temperature)["MIN"] = "15";
        (*temperature)["MAX"] = "40";
      }
    }
    Ordered& stored = inst[S(name)];
    const QString opt = Field(templ, "OPT");
    if (opt.isEmpty()) {
      stored["OPT"] = "";
    } else if (OPT_DEF.contains(S(opt))) {
      stored["OPT_TYPE"] = S(opt);
      stored["OPT"] = S(Field(OPT_DEF, S(opt).c_str()));
    } else {
      stored["OPT"] = S(opt);
    }
  }
  return inst;
}

// Lets the installer compose a thermostat; returns once the dialog has closed.
void MakeUp(QString& code, QStringList& list) {
  if (!tms) throw Error(QStringLiteral("no thermostat make-up dialog"));
  if (tms->Active) throw Error(QStringLiteral("thermostat make-up already open"));
  tms->Init(code, list);
  while (tms->Active) {
    // A hidden dialog can take no more input: end it as its own close would.
    if (!tms->isVisible()) tms->close();
    if (tms->Active) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  code = tms->code;
  list = tms->inst;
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
    if (!OPTIONS.isEmpty()) {
      const std::optional<qint64> limit = WholeNumber(OPTIONS.section(QLatin1Char(','), 0, 0));
      if (!limit) throw Error(QStringLiteral("device limit '%1' is not a whole number").arg(OPTIONS));
      if (CountDevices(Devices) >= *limit) {
        Refuse(this, QStringLiteral("Ошибка"), QStringLiteral("Превышено количество устройств"));
        return;
      }
    }
    QListWidgetItem* typeItem = W<QListWidget>(this, "Device_Type")->currentItem();
    if (!typeItem) throw Error(QStringLiteral("no device type selected"));
    const QString typeName = typeItem->text();
    const QString base = BaseName(typeName);
    if (!Room_Cur) throw Error(QStringLiteral("no current room"));
    const QString zoneName = Station_Cur;
    const QString roomName = *Room_Cur;
    QString name = UniqueName(Devices.at(S(zoneName)).at(S(roomName)), base);

    const Ordered& type = DEVICES.at(S(typeName));
    // A copy: the make-up extends the list, the library's stays as it is.
    QStringList list;
    for (const auto& n : type.at("INST")) list << (n.is_string() ? Q(n.get<std::string>()) : Q(n.dump()));
    QString code = Field(type, "CODE");
    if (code == QLatin1String("tms_") || code == QLatin1String("cnd_")) MakeUp(code, list);

    // The record is complete before it enters the tree: nothing half built is ever seen.
    Ordered record = Ordered::object();
    record["INST"] = BuildParameters(code, list);
    record["CODE"] = S(code);

    // The tree may have changed while the make-up dialog was open.
    auto zone = Devices.find(S(zoneName));
    if (zone == Devices.end() || !zone->contains(S(roomName)))
      throw Error(QStringLiteral("room '%1' is gone").arg(roomName));
    Ordered& target = (*zone)[S(roomName)];
    if (target.contains(S(name))) name = UniqueName(target, base);
    target[S(name)] = std::move(record);
    // The room the device went into stays current, even if a redraw meanwhile moved the
    // selection: the name editor below must open on the new device.
    Station_Cur = zoneName;
    Room_Cur = roomName;
    Device_Cur = name;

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
    if (auto* label = qobject_cast<QLabel*>(target)) label->setText(info);
    else if (auto* edit = qobject_cast<QTextEdit*>(target)) edit->setPlainText(info);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) plain->setPlainText(info);
    else if (auto* line = qobject_cast<QLineEdit*>(target)) line->setText(info);
    else throw Error(QStringLiteral("Dev_Info shows no text"));
  } catch (...) {
    WriteTrace();
  }
}
