#include "shell/startup.h"

#include "platform/platform.h"

// Placeholder until the start-up sequence lands.
void RunProgram(int, char**) { platform::ExitNow(0); }
