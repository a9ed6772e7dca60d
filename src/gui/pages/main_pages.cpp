/*
 * Starts the page editor through Init; a null editor is traced, not thrown on.
 */
#include "core/base/trace.h"
#include "gui/kit/instances.h"
#include "gui/main/main_window.h"
#include "gui/pages/ts_window.h"

void Main::TS_Click() {
  try {
    if (!ts) throw Error(QStringLiteral("page editor not made"));
    ts->Init();
  } catch (...) {
    WriteTrace();
  }
}
