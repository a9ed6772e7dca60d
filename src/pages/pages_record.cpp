/*
 * Defines Ts::Check with an empty body, so calling it changes nothing.
 */
#include "pages/ts_window.h"

void Ts::Check() {}
