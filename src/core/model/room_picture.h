#pragma once
// Room pictures for the controller's pages: bounded decoding of outside images, the centred
// 828:464 crop, the Lanczos scale to 828 x 464 and the PNG bytes the picture store carries.
// Widget-free: QtCore and QtGui only.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "core/base/trace.h"

namespace room_picture {

inline constexpr int kWidth = 828;
inline constexpr int kHeight = 464;

// Bounds for images from outside (files, downloads, project files): nothing above them is decoded.
inline constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;
inline constexpr int kMaxSide = 16384;
inline constexpr qint64 kMaxPixels = qint64(64) * 1000 * 1000;

// Why an image from outside is refused before it is decoded.
enum class Refusal { Format, FileSize, Side, Pixels };

// A refusal the installer is told about, as opposed to content that cannot be read.
class Refused : public Error {
 public:
  Refused(Refusal why, const QString& what) : Error(what), reason(why) {}
  Refusal reason;
};

// Left and top inclusive, right and bottom exclusive.
struct CropBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Whether top and bottom are cut (the image is relatively taller than 828:464, or exact).
  bool rows = false;
  bool operator==(const CropBox& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom && rows == o.rows;
  }
};

// The largest centred part of aspect 828:464; an odd spare column or row goes on the right or bottom.
CropBox CenteredCrop(int width, int height);

bool LargeEnough(QSize size);

// Decodes an image whose content decides the format, without automatic rotation. Throws Refused
// for formats other than PNG, JPEG and BMP and for bytes or sizes beyond the bounds (checked
// before decoding), Error for content that cannot be read.
QImage DecodeFile(const QString& path);
QImage DecodeBytes(const QByteArray& bytes);

// Scales to exactly `target` with ImageMagick's Lanczos filter, width and height independently.
QImage ScaleLanczos(const QImage& image, QSize target = QSize(kWidth, kHeight));

// Whether bytes hold a separator of project files, link messages or the picture store.
bool HoldsMarker(const QByteArray& bytes);

// PNG bytes of an image at one zlib level (0 to 9), written by QImageWriter.
QByteArray PngAtLevel(const QImage& image, int level);

// PNG bytes that hold no marker: the default level first, then the others; Error when every
// level gives a marker. `encode` stands in for PngAtLevel in tests.
QByteArray PngWithoutMarker(const QImage& image,
                            const std::function<QByteArray(const QImage&, int)>& encode = PngAtLevel);

// The stored picture of an image already decoded: refused (Error) below 828 x 464; otherwise
// cropped, scaled and encoded. `box` receives the crop box.
QByteArray MakePicture(const QImage& image, CropBox* box = nullptr);

}  // namespace room_picture
