/*
 * Declares a Qt window combined with its form through public inheritance.
 */
#pragma once

#include <QMainWindow>

#include "shell/designer.h"

class Sonos : public QMainWindow, public Ui_SonosWindow {
  Q_OBJECT

 public:
  Sonos();
};
