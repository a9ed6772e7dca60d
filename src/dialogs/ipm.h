/*
 * Declares a window that inherits its form, so setupUi is its own.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Ipm : public QMainWindow, public Ui_IpmWindow {
  Q_OBJECT

 public:
  Ipm();
};
