// One sheet of a workbook read from any bytes (both forms: the leading bytes pick one), and the
// device library filled from the table.
#include <glib.h>

#include "core/formats/xlsx.h"
#include "core/model/library.h"
#include "fuzz_common.h"

namespace {
// The container library's complaints about damaged files would fill the log.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (g_log_set_default_handler(Quiet, nullptr), true);
  (void)quiet;
  const fuzz::MemoryFile file(fuzz::Bytes(data, size));
  try {
    FillLibrary(Xlsx(file.Path(), QStringLiteral("DEVICES")));
  } catch (...) {
  }
  return 0;
}
