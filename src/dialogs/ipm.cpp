/*
 * Lays out the window from its form, then applies icon and title buttons.
 */
#include "dialogs/ipm.h"

Ipm::Ipm() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
