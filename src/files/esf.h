/*
 * Declares a window that gets its layout from a form base.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Esf : public QMainWindow, public Ui_EsfWindow {
  Q_OBJECT

 public:
  Esf();
};
