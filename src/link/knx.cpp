/*
 * Builds the KNX link dialog, wires its widgets to handlers, and on each Init picks a type table
 * from OPTIONS before showing the window.
 */
#include "link/knx.h"

#include <QPushButton>
#include <QTableWidget>

#include "shell/state.h"

Knx::Knx() {
  // Must come first: the connects below look up widgets created here.
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
  connect(W<QPushButton>(this, "Close"), &QPushButton::clicked, this, [this] { Close_clicked(); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
          [this](const QModelIndex& item) { Port_Clicked(item); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Port_Changed(item); });
  const QString tp = QStringLiteral("TP"), server = QStringLiteral("TP Server"), ip = QStringLiteral("IP"),
                multicast = QStringLiteral("Multicast");
  TypeTP = {{tp, server}, {server, ip}, {ip, multicast}, {multicast, tp}};
  // From any start these pairs end up alternating between IP and Multicast, while TypeTP rings
  // through all four types.
  TypeIP = {{tp, multicast}, {server, multicast}, {ip, multicast}, {multicast, ip}};
}

void Knx::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Knx::Port_Clicked(const QModelIndex&) {}

void Knx::Init() {
  // Matches "IP" anywhere in OPTIONS, case-sensitively.
  Type = OPTIONS.contains(QStringLiteral("IP")) ? TypeIP : TypeTP;
  show();
  Show();
}

void Knx::Show() {}

void Knx::Save() {}

void Knx::Close_clicked() { close(); }
