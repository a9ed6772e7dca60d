/*
 * Builds the window from its form, then gives it an icon.
 */
#include "files/esf.h"

Esf::Esf() {
  setupUi(this);
  SetWindowIcon(this);

}
