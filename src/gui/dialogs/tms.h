#pragma once
// Thermostat make-up: which parts (mode, fan, sensor) a new thermostat or conditioner has.

#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include "gui/kit/designer.h"

class QCloseEvent;

class Tms : public QMainWindow, public Ui_TmsWindow {
  Q_OBJECT

 public:
  Tms();

  bool Active = false;
  QString code;
  QStringList inst;
  QString mode = QStringLiteral("yes");
  QString fan = QStringLiteral("yes");
  QString sens = QStringLiteral("yes");

  void Show();
  void Port_Clicked(const QModelIndex& item);
  // Opens the dialog for one device; returns at once. Device creation reads code and inst
  // once Active has turned false.
  void Init(const QString& code, const QStringList& inst);
  void Close_clicked();

 protected:
  void closeEvent(QCloseEvent* event) override;
};
