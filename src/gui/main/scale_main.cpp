/*
 * Starts the existing scale dialog through Init; throws when there is none.
 */
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "gui/shell/scale.h"

void Main::DPI_Click() {
  if (!scale) throw Error(QStringLiteral("the scale dialog does not exist yet"));
  scale->Init();
}
