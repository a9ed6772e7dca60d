/*
 * Declares a main window whose form comes from a designer base.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Dl : public QMainWindow, public Ui_DlWindow {
  Q_OBJECT

 public:
  Dl();
};
