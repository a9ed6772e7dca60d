// The ETS export reader: the file read as the window reads it, normalised and split into entries.
#include <QStringList>

#include "core/formats/esf_reader.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::MemoryFile file(fuzz::Bytes(data, size));
  QStringList entries;
  try {
    esf_reader::ReadEntries(esf_reader::Normalise(esf_reader::ReadExport(file.Path())), entries);
  } catch (...) {
  }
  return 0;
}
