/*
 * Builds the main window: the constructor first loads the designer form into the window and then
 * sets its icon, so both are in place before it is shown.
 */
#include "project/main_window.h"

Main::Main() {
  setupUi(this);
  SetWindowIcon(this);
}

void Main::Show() {}

std::optional<QStringList> Main::Device_List_Fill() { return QStringList(); }

void Main::Refresh() {}

void Main::focusInEvent(QFocusEvent*) {}

void Main::Station_Click(int, int) {}

void Main::Room_Add() {}

void Main::Room_Del() {}

void Main::Room_Click(int, int) {}

void Main::Room_Changed() {}

void Main::Device_Del() {}

void Main::Device_Changed() {}

void Main::Device_Click(int, int) {}

void Main::Device_List_Click(int, int) {}

void Main::Port_Draw() {}

