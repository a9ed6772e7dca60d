/*
 * Constructs the window by form setup, then icon, then title buttons.
 */
#include "dialogs/mode.h"

Mode::Mode() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
