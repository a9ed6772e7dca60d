/*
 * Opens the page editor on a click; a missing editor or failing Init is traced, not thrown into
 * Qt's event loop.
 */
#include "pages/ts_window.h"
#include "project/main_window.h"
#include "shell/instances.h"
#include "shell/trace.h"

void Main::TS_Click() {
  try {
    if (!ts) throw Error(QStringLiteral("page editor not made"));
    ts->Init();
  } catch (...) {
    WriteTrace();
  }
}
