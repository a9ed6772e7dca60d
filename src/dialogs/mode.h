/*
 * Declares a window whose form is a base class, not a member.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Mode : public QMainWindow, public Ui_ModeWindow {
  Q_OBJECT

 public:
  Mode();
};
