#pragma once
// Sonos radio links of parameter `channel`: a URI scheme and a link per entry.

#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QString>

#include "gui/app/designer.h"

class QTableWidgetItem;

class Sonos : public QMainWindow, public Ui_SonosWindow {
  Q_OBJECT

 public:
  Sonos();

  bool Changing = false;
  QMap<QString, QString> Type;  // scheme cycle: each URI scheme to the next, the last to the first
  QString Copy_Str;

  void Copy_clicked();
  void Paste_clicked();
  void Port_Changed(QTableWidgetItem* item);
  void Port_Clicked(const QModelIndex& item);
  void Init();
  void Show();
  void Save();
  void Close_clicked();
};
