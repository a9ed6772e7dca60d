// A project file's plaintext (after decryption), in any of its forms: read with every shape
// check; what is taken over is written again, reads back the same, and upgrades and reconciles.
#include <cstdlib>

#include "core/formats/json_text.h"
#include "core/formats/project_file.h"
#include "core/model/pages_record.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  project_file::Content content;
  try {
    content = project_file::Read(fuzz::Bytes(data, size));
  } catch (...) {
    return 0;
  }
  const QByteArray pics = content.pics.value_or(QByteArray());
  if (project_file::PicturesHoldMarker(pics)) return 0;
  const QByteArray again = project_file::Plaintext(content.devices, content.ts, pics);
  const project_file::Content back = project_file::Read(again);
  if (back.devices != content.devices || back.ts != content.ts || back.pics != pics) std::abort();
  project_file::UpgradeOldRecords(content.devices);
  pages_record::Reconciled into;
  try {
    pages_record::Reconcile(content.devices, content.ts, pics, into);
    (void)pages_record::Pack(into.pictures);
  } catch (...) {
  }
  return 0;
}
