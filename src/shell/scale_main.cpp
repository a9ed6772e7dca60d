#include "project/main_window.h"

void Main::DPI_Click() {}

