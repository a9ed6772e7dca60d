/*
 * Builds the window from its form before the icon and title-button calls.
 */
#include "dialogs/kelv.h"

Kelv::Kelv() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
