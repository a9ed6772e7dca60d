/*
 * Prepares the window in its constructor: form, icon, then title buttons.
 */
#include "dialogs/sonos.h"

Sonos::Sonos() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
