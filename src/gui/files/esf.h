#pragma once
// The ETS address picker: group addresses of the imported ETS export.

#include <QMainWindow>
#include <QString>
#include <optional>

#include "gui/kit/designer.h"

class Esf : public QMainWindow, public Ui_EsfWindow {
  Q_OBJECT

 public:
  Esf();

  // Where a picked address goes: "main", "macro", "rgb" or "kelv"; none until a caller sets it.
  std::optional<QString> Return;

  void Open_clicked();
  void Esf_doubleClicked();
  void Close_clicked();
  // The list from ESF, sorted by text. Errors go to the caller.
  void Fill();
};
