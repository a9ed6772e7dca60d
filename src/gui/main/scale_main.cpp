#include "gui/main/main_window.h"
#include "gui/app/instances.h"
#include "gui/app/scale.h"

void Main::DPI_Click() {
  if (!scale) throw Error(QStringLiteral("the scale dialog does not exist yet"));
  scale->Init();
}
