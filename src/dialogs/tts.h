/*
 * Declares a window with its form class as second base.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Tts : public QMainWindow, public Ui_TtsWindow {
  Q_OBJECT

 public:
  Tts();
};
