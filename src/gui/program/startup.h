#pragma once
// The start-up sequence and shutdown; does not return.
[[noreturn]] void RunProgram(int argc, char** argv);

#include <QLocale>

class QCoreApplication;

// The language of the parts Qt draws itself (file dialogs, the editors' menus, standard
// buttons): the system's, and Russian, the program's own language, where the system names
// none (the "C" or "POSIX" locale of a fresh machine).
QLocale QtPartsLocale(const QLocale& system);
// Installs Qt's own translations for QtPartsLocale(QLocale::system()) from Qt's translations
// folder; a missing translation file leaves Qt's English texts and is no error.
void LoadQtTranslations(QCoreApplication& application);
