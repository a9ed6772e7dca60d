#pragma once
// The right-click menu of a table's address cells, shared by the main window's port table and
// the colour-channel dialogs, and the area test that decides whether a click is over a widget.

#include <QPoint>
#include <QString>

class Main;
class QTableWidget;
class QWidget;

namespace address_menu {

// Whether the position (coordinates of `window`) lies inside the widget, its first pixel row
// and column excluded. The widget's corner is mapped into the window: inside the designer's
// layouts a widget's own position is relative to the central widget, not to the window.
bool Inside(const QWidget* window, const QWidget* widget, int x, int y);

// Opens the menu "Очистить", "Выбрать из esf", ["Выбрать из проекта",] "Загрузить esf" at the
// screen position and runs the chosen entry on the first selected cell of `table`: clearing
// writes the empty text into it, the pickers get `target` and write there when the installer
// picks, the import reads an ETS export through the main window. Errors reach the caller.
void Run(QWidget* owner, Main& main, QTableWidget* table, const QPoint& global, const QString& target,
         bool offer_project);

}  // namespace address_menu
