#pragma once
// The cells every table of the program draws besides its plain editable ones.

#include <QString>

class QTableWidgetItem;

// A caption or name: no item flags (neither selectable nor editable), background MENU.
QTableWidgetItem* LabelCell(const QString& text);
// A value that cannot be edited here: no item flags, light grey background.
QTableWidgetItem* LockedCell(const QString& text);
// Takes the flags and the grey of a locked cell.
void Lock(QTableWidgetItem* cell);
