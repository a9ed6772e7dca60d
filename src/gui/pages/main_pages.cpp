#include "gui/pages/ts_window.h"
#include "gui/main/main_window.h"
#include "gui/kit/instances.h"
#include "core/base/trace.h"

void Main::TS_Click() {
  try {
    if (!ts) throw Error(QStringLiteral("page editor not made"));
    ts->Init();
  } catch (...) {
    WriteTrace();
  }
}
