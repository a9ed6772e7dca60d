/*
 * Runs the update check, handing it a callback that moves the focus on.
 */
#include "gui/main/main_window.h"
#include "gui/shell/update.h"

void Main::Check_Ver() {
  update::RunUpdateCheck([this] { focusNextChild(); });
}
