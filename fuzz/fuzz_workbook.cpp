// One sheet of a workbook read from any bytes (both forms: the leading bytes pick one), and the
// device library filled from the table.
#include <QCoreApplication>

#include "core/formats/xlsx.h"
#include "core/model/library.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::MemoryFile file(fuzz::Bytes(data, size));
  try {
    FillLibrary(Xlsx(file.Path(), QStringLiteral("DEVICES")));
  } catch (...) {
  }
  return 0;
}
