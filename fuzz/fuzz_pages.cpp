// The pages reconciliation: a project tree, a pages record and a picture store, separated by
// NUL bytes, each read as the project file reads it.
#include "core/formats/project_file.h"
#include "core/model/ordered_parse.h"
#include "core/model/pages_record.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = fuzz::Bytes(data, size);
  const QList<QByteArray> parts = input.split('\0');
  if (parts.size() < 2) return 0;
  try {
    const Ordered devices =
        ordered_parse::Parse(parts[0].constData(), parts[0].size(), parts[0].size(), project_file::kTreeDepth);
    const Ordered pages =
        ordered_parse::Parse(parts[1].constData(), parts[1].size(), parts[1].size(), project_file::kPagesDepth);
    const QByteArray store = parts.size() > 2 ? input.mid(parts[0].size() + parts[1].size() + 2) : QByteArray();
    pages_record::Reconciled into;
    pages_record::Reconcile(devices, pages, store, into);
    (void)pages_record::Pack(into.pictures);
  } catch (...) {
  }
  return 0;
}
