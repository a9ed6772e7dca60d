/*
 * Sets up the form first, then the window's icon and title buttons.
 */
#include "dialogs/macro.h"

Macro::Macro() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
