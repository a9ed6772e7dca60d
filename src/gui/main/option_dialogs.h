#pragma once
// What the port table and device creation ask of the option dialogs, which stand above the
// main window: carried out in dialogs/option_kinds.cpp and dialogs/tms.cpp.

#include <QString>
#include <QStringList>

// Opens the dialog of an option kind; false when the text names no kind. Throws Error when the
// kind's dialog is not made.
bool OpenOptionKind(const QString& kind);

// Lets the installer compose a thermostat from `code` and `list`, which hold the result once
// the dialog has closed.
void MakeUpThermostat(QString& code, QStringList& list);
