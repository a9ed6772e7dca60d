#include "gui/dialogs/ipm.h"
#include "gui/kit/cells.h"

#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/address_option.h"
#include "gui/dialogs/dialog_frame.h"
#include "gui/kit/appearance.h"

namespace {

enum class Verdict { Taken, Refused, Unreadable };

// Blanks, an optional sign and at least one digit of `base` (10 or 16).
bool ReadsAsNumber(const QString& text, int base) {
  const QString t = text.trimmed();
  int i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i].toLower();
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool letter = base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f');
    if (!digit && !letter) return false;
  }
  return true;
}

// Refused is a text that reads but breaks a rule (a part count, a range, a part length);
// unreadable is one whose parts are no numbers: only that makes the next Close re-arm.
Verdict CheckAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() < 4) return Verdict::Unreadable;
  for (int i = 0; i < 4; ++i)
    if (!ReadsAsNumber(parts[i], 10)) return Verdict::Unreadable;  // parts after the fourth are not read
  return formats::IsDeviceAddress(text) ? Verdict::Taken : Verdict::Refused;
}

Verdict CheckMac(const QString& text) {
  for (const QString& part : text.split(QLatin1Char(':')))
    if (!ReadsAsNumber(part, 16)) return Verdict::Unreadable;
  return formats::IsMacAddress(text) ? Verdict::Taken : Verdict::Refused;
}

}  // namespace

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
      const Verdict verdict = row == 0 ? CheckAddress(text) : CheckMac(text);
      if (verdict == Verdict::Taken) field = text;
      // The next Close press shows the restored value instead of storing it.
      if (verdict == Verdict::Unreadable) ok = false;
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
      const formats::Addresses read =
          formats::ReadAddresses(Field(PROJECT.Parameter(device, QStringLiteral("on")), "OPT"));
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
