/*
 * Declares a window that reaches its form's members through inheritance.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Rgb : public QMainWindow, public Ui_RgbWindow {
  Q_OBJECT

 public:
  Rgb();
};
