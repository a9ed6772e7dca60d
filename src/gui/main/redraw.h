#pragma once
// Shared pieces of the main window's redraw: the type colour rule and the emptying of
// lists and tables whose items may still be in the middle of delivering a signal.

#include <QColor>
#include <QString>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QTableWidget;

// The text colour of a device or device type by its type code; none keeps the default.
std::optional<QColor> TypeColour(const QString& code);
// Gives an item the colour of its type code, when the rule names one.
void ColourByType(QListWidgetItem* item, const QString& code);

// Removes every item of a list. The items are destroyed from the event loop, not here:
// a redraw that a list's own change signal started must not free the item that the
// signal is still delivering.
void EmptyList(QListWidget* list);
// The same for a table, header items included; leaves the row count 0.
void EmptyTable(QTableWidget* table);
