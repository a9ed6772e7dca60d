/*
 * Declares a window that is also its own form object.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Speed : public QMainWindow, public Ui_SpeedWindow {
  Q_OBJECT

 public:
  Speed();
};
