/*
 * Declares the KNX link dialog, a main window laid out by Ui_KnxWindow.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Knx : public QMainWindow, public Ui_KnxWindow {
  Q_OBJECT

 public:
  Knx();
};
