#pragma once
// IP address, or IP and MAC address, of parameter `on`.

#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <optional>

#include "core/model/project.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;

class Ipm : public QMainWindow, public Ui_IpmWindow {
  Q_OBJECT

 public:
  Ipm();

  bool Changing = false;
  QString IP;
  QString MAC;
  QString typ;     // option kind: "ip" (address only) or "ipm" (address and MAC)
  bool ok = true;  // false after an unreadable edit: the next Close press only re-arms

  // Opens the editor of the first selected cell, whichever cell was clicked.
  void Port_Clicked(const QModelIndex& item);
  void Port_Changed(QTableWidgetItem* item);
  void Init(const QString& typ);
  void Show();
  void Close_clicked();

 private:
  // Shows the window and loads the fields from `device`'s option string.
  void Load(const std::optional<DevicePath>& device);

  std::optional<DevicePath> opened_;
};
