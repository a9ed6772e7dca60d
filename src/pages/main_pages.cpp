#include "project/main_window.h"

void Main::TS_Click() {}

