/*
 * Declares a main window whose form comes from a designer base.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Scale : public QMainWindow, public Ui_ScaleWindow {
  Q_OBJECT

 public:
  Scale();
};
