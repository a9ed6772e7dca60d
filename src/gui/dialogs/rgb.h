#pragma once
// RGB channels: set and status group addresses of parameter `rgb`.

#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include "gui/dialogs/channel_table.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;
class QContextMenuEvent;

class Rgb : public QMainWindow, public Ui_RgbWindow {
  Q_OBJECT

 public:
  Rgb();

  bool Changing = false;
  QString R;
  QString G;
  QString B;
  QString RS;
  QString GS;
  QString BS;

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
