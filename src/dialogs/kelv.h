/*
 * Declares a window joined with its form class by inheritance.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Kelv : public QMainWindow, public Ui_KelvWindow {
  Q_OBJECT

 public:
  Kelv();
};
