#pragma once
// The speech-service settings dialog: login, password, identifier and the numbered texts of
// the parameter `tts` of the current device.

#include <QMainWindow>
#include <QString>
#include <QStyledItemDelegate>

#include "gui/kit/designer.h"

// The role of the password cell that holds the password as typed. The cell's text (what the
// table draws, copies and tells assistive technology) is one mask character per character.
constexpr int kPasswordRole = Qt::UserRole + 1;

// The password cell's editor: it starts from the password as typed, hides what is typed, and
// hands the cell the typed text and its mask.
class PasswordDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  PasswordDelegate(int column, QObject* parent) : QStyledItemDelegate(parent), column_(column) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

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
