// Room pictures: bytes as a stored picture of a download or a project file comes, and as an
// image file the installer chooses; decoded within the bounds, and where large enough cut,
// scaled and written as the picture store keeps it.
#include <QImage>

#include "core/model/room_picture.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::Bytes(data, size);
  try {
    const QImage image = room_picture::DecodeBytes(bytes);
    // The scale of a picture near the bounds is the installer's wait, not a fault: keep the
    // inputs to sizes a fuzzer turns round in time.
    if (room_picture::LargeEnough(image.size()) && qint64(image.width()) * image.height() <= 4 * 1000 * 1000)
      (void)room_picture::MakePicture(image);
  } catch (...) {
  }
  try {
    const fuzz::MemoryFile file(bytes);
    (void)room_picture::DecodeFile(file.Path());
  } catch (...) {
  }
  return 0;
}
