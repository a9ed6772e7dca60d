#pragma once
// Sonos radio links of parameter `channel`: a URI scheme and a link per entry.

#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QString>

#include "core/base/state.h"
#include "core/model/project.h"
#include "gui/kit/designer.h"

class QTableWidgetItem;

class Sonos : public QMainWindow, public Ui_SonosWindow {
  Q_OBJECT

 public:
  Sonos();

  bool Changing = false;
  QMap<QString, QString> Type;  // scheme cycle: each URI scheme to the next, the last to the first
  QString Copy_Str;

  void Copy_clicked();
  void Paste_clicked();
  void Port_Changed(QTableWidgetItem* item);
  void Port_Clicked(const QModelIndex& item);
  void Init();
  void Show();
  void Save();
  void Close_clicked();

 private:
  // The device the dialog was opened on. Every read and store goes to it, so a device
  // made current meanwhile (by a controller message) never receives this device's links.
  std::optional<DevicePath> target_;

  // OPT of the parameter `channel` of the target device; throws Error when it is gone.
  Ordered& Channel();
  QString StoredOption();
};
