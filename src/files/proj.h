/*
 * Declares the list window, with its form inherited beside QMainWindow.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Proj : public QMainWindow, public Ui_ProjWindow {
  Q_OBJECT

 public:
  Proj();
};
