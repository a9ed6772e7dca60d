/*
 * Builds the page editor window: layout first, then icon and title buttons.
 */
#include "pages/ts_window.h"

Ts::Ts() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
