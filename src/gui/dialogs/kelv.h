#pragma once
// Colour-temperature channels: warm and cold group addresses of parameter `temperature_k`.

#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include "gui/dialogs/channel_table.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;
class QContextMenuEvent;

class Kelv : public QMainWindow, public Ui_KelvWindow {
  Q_OBJECT

 public:
  Kelv();

  bool Changing = false;
  QString W;  // (hides the widget lookup W<> inside the class: use ::W<> there)
  QString C;
  QString WS;
  QString CS;

  void Port_Changed(QTableWidgetItem* item);
  // Opens the editor of the first selected cell, whichever cell was clicked.
  void Port_Clicked(const QModelIndex& item);
  void Init();
  void Show();
  void Close_clicked();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ChannelTable table_;  // after the fields it points into
};
