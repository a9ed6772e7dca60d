#pragma once
// The pick-from-project window: addresses already used in the project.

#include <QMainWindow>
#include <QString>
#include <optional>

#include "gui/kit/designer.h"

class Proj : public QMainWindow, public Ui_ProjWindow {
  Q_OBJECT

 public:
  Proj();

  // Where a picked address goes; none until Init.
  std::optional<QString> Return;

  void Init(const QString& ret);
  void Proj_doubleClicked();
  void Close_clicked();
};
