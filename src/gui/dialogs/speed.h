#pragma once
// Fan speeds: the controller values of the speeds of parameter `fan_speed`.

#include <QMainWindow>
#include <QString>

#include "gui/dialogs/code_table.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;

class Speed : public QMainWindow, public Ui_SpeedWindow {
  Q_OBJECT

 public:
  Speed();

  bool Changing = false;
  // `auto` is a C++ keyword: the field of the "auto" key is `auto_`.
  QString low;
  QString medium;
  QString auto_;
  QString high;
  QString quiet;
  QString turbo;

  void Port_Changed(QTableWidgetItem* item);
  void Init();
  void Show();
  void Close_clicked();

 private:
  CodeTable table_;
};
