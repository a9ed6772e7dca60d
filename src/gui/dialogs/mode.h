#pragma once
// Climate modes: the controller values of the modes of parameter `thermostat`.

#include <QMainWindow>
#include <QString>

#include "gui/dialogs/code_table.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;

class Mode : public QMainWindow, public Ui_ModeWindow {
  Q_OBJECT

 public:
  Mode();

  bool Changing = false;
  // `auto` is a C++ keyword: the field of the "auto" key is `auto_`.
  QString auto_;
  QString cool;
  QString heat;
  QString fan;
  QString dry;
  QString eco;

  void Port_Changed(QTableWidgetItem* item);
  void Init();
  void Show();
  void Close_clicked();

 private:
  CodeTable table_;
};
