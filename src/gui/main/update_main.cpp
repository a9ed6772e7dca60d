#include "gui/main/main_window.h"
#include "gui/app/update.h"

void Main::Check_Ver() {
  update::RunUpdateCheck([this] { focusNextChild(); });
}
