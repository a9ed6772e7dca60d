#include "gui/dialogs/ipm.h"
#include "gui/app/cells.h"

#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/address_option.h"
#include "gui/app/appearance.h"
#include "gui/dialogs/dialog_frame.h"

Ipm::Ipm() {
  try {
    BuildFrame(this);
    WirePort(this);
  } catch (...) {
    WriteTrace();
  }
}

void Ipm::Port_Clicked(const QModelIndex&) { EditFirstSelected(this); }

void Ipm::Port_Changed(QTableWidgetItem* item) {
  if (Changing) return;
  try {
    // Everything is read before the redraw frees the item.
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    if (column == 1 && (row == 0 || row == 1)) {
      QString& field = row == 0 ? IP : MAC;
      if (text.isEmpty()) {
        // An emptied cell empties what Close stores; the cell already shows it.
        field.clear();
        ok = true;
        return;
      }
      const bool good = row == 0 ? formats::IsDeviceAddress(text) : formats::IsMacAddress(text);
      if (good)
        field = text;
      else
        ok = false;  // the next Close press shows the restored value instead of storing
    }
    Show();
  } catch (...) {
    ok = false;
    Show();
  }
}

void Ipm::Init(const QString& typ_) {
  typ = typ_;
  Load(PROJECT.OpenedPath());
}

void Ipm::Load(const std::optional<DevicePath>& device) {
  opened_ = device;
  IP.clear();
  MAC.clear();
  show();
  if (device) {
    try {
      const formats::Addresses read = formats::ReadAddresses(Field(PROJECT.Parameter(device, QStringLiteral("on")), "OPT"));
      IP = read.ip;
      MAC = read.mac;
    } catch (...) {
      WriteTrace();
      IP.clear();
      MAC.clear();
    }
  }
  Show();
}

void Ipm::Show() {
  Changing = true;
  try {
    auto* port = W<QTableWidget>(this, "Port");
    port->clearContents();
    port->setColumnWidth(0, 60);
    port->setColumnWidth(1, port->width() - 60 - 2);
    const char* labels[2] = {"IP", "MAC"};
    for (int row = 0; row < 2; ++row) {
      port->setItem(row, 0, LabelCell(QString::fromLatin1(labels[row])));
    }
    port->setItem(0, 1, new QTableWidgetItem(IP));
    auto* mac = new QTableWidgetItem(MAC);
    if (typ == QLatin1String("ip")) Lock(mac);
    port->setItem(1, 1, mac);
  } catch (...) {
    WriteTrace();
  }
  Changing = false;
}

void Ipm::Close_clicked() {
  if (!ok) {
    ok = true;
    return;
  }
  Ordered* parameter = nullptr;
  try {
    parameter = &PROJECT.Parameter(opened_, QStringLiteral("on"));
  } catch (...) {
    // Nothing to store into: the installer is not kept in the dialog.
    WriteTrace();
    close();
    return;
  }
  try {
    const QString text = formats::WriteAddresses(typ, {IP, MAC});
    close();
    (*parameter)["OPT"] = S(text);
  } catch (...) {
    Load(opened_);
  }
}
