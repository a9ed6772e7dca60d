#pragma once
// The macro editor: the steps of a macro parameter.

#include <QMainWindow>
#include <QString>

#include "gui/app/designer.h"

class QContextMenuEvent;
class QTableWidgetItem;

class Macro : public QMainWindow, public Ui_MacroWindow {
  Q_OBJECT

 public:
  Macro();

  QString para;
  bool Changing = false;
  bool err = false;

  void Port_Changed(QTableWidgetItem* item);
  void Port_Clicked(QTableWidgetItem* item);
  void Init();
  void Show();
  void Close_clicked();
  void Save();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};
