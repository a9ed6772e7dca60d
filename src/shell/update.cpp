/*
 * Builds the window: the form is loaded first, then the icon.
 */
#include "shell/update.h"

Dl::Dl() {
  setupUi(this);
  SetWindowIcon(this);

}
