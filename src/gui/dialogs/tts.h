#pragma once
// The speech-service settings dialog.

#include <QMainWindow>
#include <QString>

#include "gui/app/designer.h"

class Tts : public QMainWindow, public Ui_TtsWindow {
  Q_OBJECT

 public:
  Tts();

  QString para;
  bool Changing = false;

  void Port_Clicked();
  void Init();
  void Show();
  void Close_clicked();
};
