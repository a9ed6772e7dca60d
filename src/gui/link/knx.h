#pragma once
// The KNX link dialog: how the controller reaches the KNX bus.

#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <optional>

#include "gui/kit/designer.h"

class QTableWidgetItem;

class Knx : public QMainWindow, public Ui_KnxWindow {
  Q_OBJECT

 public:
  Knx();

  bool Changing = false;
  // The link type and the address being edited; the address is kept, unwritten, while a
  // type without address is chosen.
  QString TP;
  QString IP;
  // Link type -> the next one offered, for a controller without and with an IP link option.
  QMap<QString, QString> TypeTP;
  QMap<QString, QString> TypeIP;
  // The ring in force since the last Init; none before.
  std::optional<QMap<QString, QString>> Type;

  void Port_Changed(QTableWidgetItem* item);
  void Port_Clicked(const QModelIndex& item);
  void Init();
  void Show();
  void Save();
  void Close_clicked();
};
