#include "link/knx.h"

Knx::Knx() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
