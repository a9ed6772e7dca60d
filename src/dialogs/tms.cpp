/*
 * Runs form setup first, then sets the icon and title buttons.
 */
#include "dialogs/tms.h"

Tms::Tms() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
