#include "dialogs/speed.h"

Speed::Speed() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
