/*
 * Builds the scale window: form, icon, then fewer title buttons.
 */
#include "shell/scale.h"

Scale::Scale() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
