#pragma once
// The visualization page editor: pages of the controller's touch screen, one per room.

#include <QByteArray>
#include <QMainWindow>
#include <QModelIndex>

#include "core/base/state.h"
#include "core/model/pages_record.h"
#include "gui/kit/designer.h"

class QMouseEvent;
class QTableWidgetItem;

class Ts : public QMainWindow, public Ui_TsWindow {
  Q_OBJECT

 public:
  Ts();

  bool Changing = false;
  // The picture map: room page key -> PNG bytes.
  PictureMap Pics;
  // The pages record; a member cannot carry its class's name, hence the underscore.
  Ordered Ts_ = Ordered::object();
  // Vertical extent of the `Port` table.
  int Top = 0;
  int Bottom = 0;

  void Pic_Click();
  void Room_Click();
  void Name_Clicked(const QModelIndex& item);
  void Name_Changed(QTableWidgetItem* item);
  void Port_Changed(QTableWidgetItem* item);
  void Port_Clicked(const QModelIndex& item);
  // Rebuilds the working pages record and the picture map from the main window's project
  // tree, pages record and picture store; returns the page keys in page order.
  QStringList Check();
  void Init();
  void Show();
  void Upload_clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The text of the page list's current entry; Error when there is none.
  QString CurrentPage() const;
  // The picture of a room page, or the placeholder, stretched to the label.
  void DrawPicture(const QString& key);
  void RedrawAfterEdit();
};
