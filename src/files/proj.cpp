#include "files/proj.h"

Proj::Proj() {
  setupUi(this);
  SetWindowIcon(this);

}
