/*
 * Defines one member function of Main, which does nothing when called.
 */
#include "project/main_window.h"

void Main::SelFirst() {}

