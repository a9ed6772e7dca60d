/*
 * Passes a click on to the scale dialog, which must exist.
 */
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/scale.h"

void Main::DPI_Click() {
  if (!scale) throw Error(QStringLiteral("the scale dialog does not exist yet"));
  scale->Init();
}
