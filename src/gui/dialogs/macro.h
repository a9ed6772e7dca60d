#pragma once
// The macro editor: the steps of the macro parameter `on` of the current device.

#include <QMainWindow>
#include <QString>

#include "gui/kit/designer.h"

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

 private:
  // Whether the last Init read this device's macro; without it nothing is ever stored, so the
  // string of another parameter or device is never overwritten.
  bool loaded_ = false;
};
