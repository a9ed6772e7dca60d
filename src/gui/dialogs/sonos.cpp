#include "gui/dialogs/sonos.h"

#include <QStringList>
#include <QTableWidget>

#include "gui/dialogs/dialog_frame.h"
#include "core/base/trace.h"

namespace {
QMap<QString, QString> SchemeCycle() {
  const QStringList schemes = {
      QStringLiteral("x-rincon-mp3radio://"), QStringLiteral("x-sonosapi-radio://"),
      QStringLiteral("x-sonosapi-stream://"), QStringLiteral("hls-radio://"),
      QStringLiteral("x-file-cifs://"),       QStringLiteral("x-sonos-spotify://"),
      QStringLiteral("x-sonos-http://")};
  QMap<QString, QString> cycle;
  for (int i = 0; i < schemes.size(); ++i) cycle.insert(schemes[i], schemes[(i + 1) % schemes.size()]);
  return cycle;
}
}  // namespace

// Unlike the other dialogs, a failure here is not caught: the start-up reports it and ends.
Sonos::Sonos() {
  BuildFrame(this);
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::clicked, this,
          [this](const QModelIndex& index) { Port_Clicked(index); });
  connect(W<QTableWidget>(this, "Port"), &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Port_Changed(item); });
  Type = SchemeCycle();
  connect(W<QPushButton>(this, "Copy"), &QPushButton::clicked, this, [this] { Copy_clicked(); });
  connect(W<QPushButton>(this, "Paste"), &QPushButton::clicked, this, [this] { Paste_clicked(); });
}

void Sonos::Copy_clicked() {}

void Sonos::Paste_clicked() {}

void Sonos::Port_Changed(QTableWidgetItem*) {
  if (Changing) return;
}

void Sonos::Port_Clicked(const QModelIndex&) {}

void Sonos::Init() {
  show();
  Show();
}

void Sonos::Show() { ClearUnderGuard(this, Changing); }

void Sonos::Save() {}

void Sonos::Close_clicked() { close(); }
