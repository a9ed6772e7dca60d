/*
 * Defines two member functions of Main, which do nothing when called.
 */
#include "project/main_window.h"

void Main::Port_Changed() {}

void Main::Port_Clicked() {}

