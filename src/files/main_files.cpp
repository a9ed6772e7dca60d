#include "project/main_window.h"

void Main::Open_Clicked() {}

void Main::Save_Clicked() {}

void Main::Esf_Load_Clicked() {}

