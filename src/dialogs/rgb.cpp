#include "dialogs/rgb.h"

Rgb::Rgb() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
