/*
 * Holds the global state of the interface and supplies its colours and style sheet. The variables
 * start with neutral values and are filled from outside, apart from the colours, which InitColours
 * sets. It has to run before the first label cell is made, because LabelCell copies MENU into the
 * item at that moment.
 */
#include "gui/kit/appearance.h"

#include "gui/platform/platform.h"

QString DPI;
int RES = 0;
bool RESF = false;
double RE = 1.0;

QApplication* app = nullptr;

// Default-constructed colours are invalid until InitColours assigns them, and later changes do not
// reach cells that are already drawn.
QColor MENU;
QColor BLUE;
QColor RED;
QColor GREEN;
QColor MAGENTA;

QString CSS;

QString AppDataPath() { return platform::AppDataFolder(); }

void InitColours() {
  MENU = QColor(QStringLiteral("#f0f6ff"));
  BLUE = QColor(QStringLiteral("#0050a0"));
  RED = QColor(QStringLiteral("#b00000"));
  GREEN = QColor(QStringLiteral("#007000"));
  MAGENTA = QColor(QStringLiteral("#9e0a84"));
}

// Only returns the text; storing it in CSS or applying it is up to the caller. The hover rule
// excludes pressed buttons, so a button held down under the mouse takes its look from the pressed
// rule.
QString StyleSheet() {
  return QStringLiteral(
      "QCheckBox::indicator{border: 1px solid #B0B0B0;border-radius: 3px;background-color:#f0f0f0;"
      "color: #0078d7;width: 8px;height: 8px;margin: 0px;padding: 0px;}\n"
      "QCheckBox::indicator:checked{border: 1px solid #0078d7;background-color: #e5f1fb;"
      "border-radius: 3px;color: #0078d7;}\n"
      "QSlider::groove:horizontal{border: 1px solid #C0C0C0;height: 14px;background: #E0E0E0;"
      "margin: 0px;border-radius: 3px;}\n"
      "QSlider::handle:horizontal{border: 1px solid #0078d7;background: #e5f1fb;width: 20px;"
      "height: 14px;border-radius: 3px;}\n"
      "QLineEdit{border-radius:2px;}\n"
      "QLineEdit:disabled{background-color:#f0f0f0;}\n"
      "QComboBox{border-radius:2px;}\n"
      "QPushButton{background-color:#FFFFFF;border-radius:2px;border:1px solid #E0E0E0;"
      "color:#000000;padding: 0px 5px 0px 5px;}\n"
      "QPushButton:hover:!pressed{background-color:#e5f1fb;border:1px solid #0078d7;}\n"
      "QPushButton:pressed{background-color:#0078d7;}\n"
      "QPushButton:disabled{color:#808080;background-color:#f0f0f0;}\n"
      "QMenu{background-color: white;font-size: 11px;}\n"
      "QMenu::item{padding: 2px 10px 2px 10px;border: 0px;spacing: 2px;}\n"
      "QMenu::item:selected{border-color: darkblue;background: rgba(53, 120, 191, 150);color:white;}\n"
      "QMenu::separator{height: 1px;margin: 1px 1px 1px 1px;}\n"
      "QMenu::indicator{width: 20px;height: 15px;}\n"
      "QListWidget:disabled{background-color:#F4F4F4;}\n"
      "QTableWidget:disabled{color:#000000;}\n"
      "QDialogButtonBox{icon-size: 25px 25px;qproperty-iconSize: 25px 25px;font-size: 13px;}\n"
      "QMessageBox{icon-size: 25px 25px;qproperty-iconSize: 25px 25px;font-size: 13px;}\n");
}
