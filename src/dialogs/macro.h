/*
 * Declares a main window that takes its layout from an inherited form.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Macro : public QMainWindow, public Ui_MacroWindow {
  Q_OBJECT

 public:
  Macro();
};
