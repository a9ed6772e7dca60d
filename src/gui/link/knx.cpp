/*
 * Lets the user choose the KNX link type and its address in a small table and sends the choice to
 * the controller. Init loads both from the main window's KNX_IP field and picks the ring of types
 * to step through. A click on the type cell moves along that ring, an edit of the address cell is
 * checked, and Show redraws the table after either. Save writes the field back and passes its text
 * to UP; Close_clicked saves before it closes.
 */
#include "gui/link/knx.h"

#include <QBrush>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "gui/kit/appearance.h"
#include "gui/kit/cells.h"
#include "gui/kit/instances.h"
#include "gui/link/uploader.h"
#include "gui/main/main_window.h"

namespace {
// Keeps a throw, such as W's for a missing widget, from leaving a slot and reaching Qt's event
// loop; it ends in the trace.
template <class F>
void Guarded(F step) {
  try {
    step();
  } catch (...) {
    WriteTrace();
  }
}

QString DefaultAddress(const QString& type) {
  return type == QLatin1String("Multicast") ? QStringLiteral("224.0.23.12") : QStringLiteral("192.168.1.2");
}

// A whole decimal number, blanks around it and a sign allowed.
std::optional<long> Whole(const QString& part) {
  const QString t = part.trimmed();
  int digitsFrom = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? 1 : 0;
  if (t.size() <= digitsFrom) return std::nullopt;
  for (int i = digitsFrom; i < t.size(); ++i)
    if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const long value = t.toLong(&ok);
  // The loop let only digits through, so toLong fails here on overflow; -1 and 1000 both fall
  // outside the 0 to 255 that IsAddress accepts.
  if (!ok) return t.startsWith(QLatin1Char('-')) ? -1L : 1000L;  // far out of range either way
  return value;
}

bool IsAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const std::optional<long> n = Whole(parts[i]);
    if (!n || *n < (i == 0 ? 1 : 0) || *n > 255) return false;
  }
  return true;
}

QLineEdit* KnxIp() {
  if (!window) throw Error(QStringLiteral("no main window yet"));
  return W<QLineEdit>(window, "KNX_IP");
}

}  // namespace

Knx::Knx() {
  BuildFrame(this);
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
          [this](const QModelIndex& item) { Port_Clicked(item); });
  Changing = false;
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Port_Changed(item); });
  const QString tp = QStringLiteral("TP"), server = QStringLiteral("TP Server"), ip = QStringLiteral("IP"),
                multicast = QStringLiteral("Multicast");
  // TypeTP runs TP, TP Server, IP, Multicast and back to TP; TypeIP leads to Multicast first and
  // then alternates between IP and Multicast.
  TypeTP = {{tp, server}, {server, ip}, {ip, multicast}, {multicast, tp}};
  TypeIP = {{tp, multicast}, {server, multicast}, {ip, multicast}, {multicast, ip}};
  Type.reset();
}

void Knx::Init() {
  Guarded([this] {
    show();
    const QString setting = KnxIp()->text();
    TP = setting.section(QLatin1Char(':'), 0, 0);
    Type = OPTIONS.contains(QStringLiteral("IP")) ? TypeIP : TypeTP;
    if (!Type->contains(TP)) TP = QStringLiteral("Multicast");
    IP = setting.split(QLatin1Char(':')).value(1);
    Show();
  });
}

void Knx::Show() {
  // Filling cells emits itemChanged; the flag stops Port_Changed from taking that for an edit and
  // calling Show again. Guarded swallows a throw, so the flag is cleared either way.
  Changing = true;
  Guarded([this] {
    QTableWidget* port = W<QTableWidget>(this, "Port");
    port->clearContents();
    const int width = port->width() / 2 - 1;
    port->setColumnWidth(0, width);
    port->setColumnWidth(1, width);
    port->setItem(0, 0, LabelCell(QStringLiteral("KNX bus")));
    port->setItem(0, 1, LabelCell(QStringLiteral("IP")));
    port->setItem(1, 0, new QTableWidgetItem(TP));
    if (TP == QLatin1String("TP") || TP == QLatin1String("TP Server")) {
      port->setItem(1, 1, LockedCell(QString()));
    } else {
      auto* address = new QTableWidgetItem(IP);
      address->setBackground(QColor(255, 255, 255));
      port->setItem(1, 1, address);
    }
  });
  Changing = false;
}

void Knx::Port_Clicked(const QModelIndex& item) {
  Guarded([this, item] {
    if (item.row() != 1 || item.column() != 0) return;
    if (!Type || !Type->contains(TP)) throw Error(QStringLiteral("link type outside the ring"));
    TP = Type->value(TP);
    // Stepping to a type with an address replaces the previous address by that type's default; the
    // TP types leave IP untouched.
    if (TP == QLatin1String("Multicast") || TP == QLatin1String("IP")) IP = DefaultAddress(TP);
    Show();
  });
}

void Knx::Port_Changed(QTableWidgetItem* item) {
  if (Changing) return;
  Changing = true;
  Guarded([this, item] {
    if (!item || item->row() != 1 || item->column() != 1) return;
    QString text = item->text();
    if (!IsAddress(text)) text = DefaultAddress(TP);
    IP = text;
  });
  Changing = false;
  Show();
}

void Knx::Save() {
  try {
    QLineEdit* knxIp = KnxIp();
    // Both TP types are written bare, the others as type, colon and address, which is the form
    // Init splits again.
    knxIp->setText(TP.startsWith(QLatin1String("TP")) ? TP : TP + QLatin1Char(':') + IP);
    if (!UP) throw Error(QStringLiteral("controller connection not made"));
    UP->Send(QStringLiteral("KNX{SPLIT}") + knxIp->text());
  } catch (...) {
    WriteTrace();
    Init();
  }
}

void Knx::Close_clicked() {
  Save();
  close();
}
