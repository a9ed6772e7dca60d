#include "project/main_window.h"

void Main::Check_Ver() {}

