#pragma once
// Steps of the address menus shared by the main window's port table and the dialogs' tables.

#include <QPoint>
#include <QString>

class QWidget;

// Whether the position (in `window`'s coordinates) lies inside `widget`, first pixel row and
// column excluded.
bool InsideWidget(const QWidget* window, const QWidget* widget, const QPoint& pos);

// "Выбрать из esf": points the ETS picker at `target`, reads an ETS export first while none is
// loaded, then fills and shows the picker when there are entries. Throws when the picker is not made.
void PickFromEsf(const QString& target);
