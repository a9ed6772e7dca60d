/*
 * Declares a window that can call its form's setupUi directly.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Tms : public QMainWindow, public Ui_TmsWindow {
  Q_OBJECT

 public:
  Tms();
};
