/*
 * Declares the page editor, a main window laid out by Ui_TsWindow.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Ts : public QMainWindow, public Ui_TsWindow {
  Q_OBJECT

 public:
  Ts();
};
