#pragma once
// The speech-service settings dialog: login, password, identifier and the numbered texts of
// the parameter `tts` of the current device.

#include <QMainWindow>
#include <QString>
#include <QStyledItemDelegate>

#include "gui/app/designer.h"

// Shows the password cell as one mask character per character and hides it while typed; the
// cell's text itself stays as typed.
class PasswordDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  PasswordDelegate(int column, QObject* parent) : QStyledItemDelegate(parent), column_(column) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // What the cell is drawn from: the password column's text as mask characters.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  int column_;
};

class Tts : public QMainWindow, public Ui_TtsWindow {
  Q_OBJECT

 public:
  Tts();

  QString para;
  bool Changing = false;

  void Port_Clicked();
  void Init();
  void Show();
  void Close_clicked();

 private:
  // Whether the last Init read this device's settings; without it Close stores nothing.
  bool loaded_ = false;
};
