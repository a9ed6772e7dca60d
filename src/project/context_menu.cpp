/*
 * Takes the main window's context-menu events without acting, so Qt's default handling does not
 * run.
 */
#include "project/main_window.h"

void Main::contextMenuEvent(QContextMenuEvent*) {}

