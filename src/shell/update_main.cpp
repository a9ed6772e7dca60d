/*
 * Starts the update check with a callback that moves keyboard focus.
 */
#include "project/main_window.h"
#include "shell/update.h"

void Main::Check_Ver() {
  update::RunUpdateCheck([this] { focusNextChild(); });
}
