#pragma once
// State of the GUI alone: the interface scale, the application object, the colours and the
// style sheet, and the application-data folder of the desktop.

#include <QColor>
#include <QString>

#include "core/base/state.h"

class QApplication;

// Interface scale, fixed at start-up.
extern QString DPI;
extern int RES;
extern bool RESF;
extern double RE;

extern QApplication* app;

extern QColor MENU;
extern QColor BLUE;
extern QColor RED;
extern QColor GREEN;
extern QColor MAGENTA;

extern QString CSS;

// The application-data folder ("$APPDATA/LumoKNX" or the user's configuration folder).
QString AppDataPath();

// The colours of the windows, and the style-sheet text.
void InitColours();
QString StyleSheet();
