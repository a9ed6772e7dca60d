#include "project/main_window.h"

// Project files and the ETS import come with their own file formats; until then the buttons
// leave the project as it is.
void Main::Open_Clicked() {}

void Main::Save_Clicked() {}

void Main::Esf_Load_Clicked() {}
