/*
 * Turns an outside image into PNG bytes of one fixed size. DecodeFile and DecodeBytes limit the
 * byte count, then share Decode, which checks format and size before pixels are read. MakePicture
 * takes the decoded image through crop, scale and encoding, and PngWithoutMarker repeats the
 * encoding until the bytes hold no separator. Failures leave as exceptions: Refused for a broken
 * bound or format, plain Error for the rest.
 */
#include "core/model/room_picture.h"

#include <Magick++.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <mutex>

#include "core/base/trace.h"
#include "core/formats/json_text.h"
#include "core/link/link_message.h"

namespace room_picture {
namespace {

// Both sides and the area are bounded: 16384 x 16384 passes the side test but has over 268 million
// pixels, while 8000 x 8000 is exactly 64 million and is accepted.
void CheckSize(QSize size) {
  if (!size.isValid()) throw Error(QStringLiteral("image: the size cannot be read before decoding"));
  if (size.width() > kMaxSide || size.height() > kMaxSide)
    throw Refused(
        Refusal::Side,
        QStringLiteral("image: %1 x %2 has a side over %3 pixels").arg(size.width()).arg(size.height()).arg(kMaxSide));
  if (qint64(size.width()) * size.height() > kMaxPixels)
    throw Refused(Refusal::Pixels,
                  QStringLiteral("image: %1 x %2 is over 64 megapixels").arg(size.width()).arg(size.height()));
}

QImage Decode(QIODevice& device) {
  QImageReader reader(&device);
  reader.setDecideFormatFromContent(true);
  // With rotation off, the size read from the header and the decoded image keep the same width and
  // height; a rotating tag could otherwise swap them.
  reader.setAutoTransform(false);
  // Only formats whose header gives the size the decoder allocates: a GIF's canvas grows with
  // its frames and an icon or a drawing has sizes of its own, so a few bytes of them can ask
  // for a gigabyte that the size read before decoding does not show. The format comes first,
  // so that content of no known format is refused for it rather than for its size.
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "bmp")
    throw Refused(Refusal::Format,
                  QStringLiteral("image: the %1 format is not taken, only PNG, JPEG and BMP")
                      .arg(format.isEmpty() ? QStringLiteral("unknown") : QString::fromLatin1(format)));
  CheckSize(reader.size());
  QImage image = reader.read();
  if (image.isNull()) throw Error(QStringLiteral("image: not readable (%1)").arg(reader.errorString()));
  // The first check trusted the header; this one measures the image that was really decoded before
  // a caller copies or scales it.
  CheckSize(image.size());
  return image;
}

void InitMagick() {
  // ImageMagick must be initialised before its first image is made; call_once makes threads that
  // arrive together wait for the one doing it.
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

}  // namespace

// Compares the two scale factors and cuts the side with the larger one. For 1920 x 1080 they are
// 2.319 and 2.328, so rows are cut: hh is 1075, b is 2, and the box runs from row 2 to 1077,
// dropping 2 rows above and 3 below. Equal factors take the second branch and keep the whole
// image.
CropBox CenteredCrop(int width, int height) {
  const double w = width;
  const double h = height;
  CropBox box;
  if (w / kWidth > h / kHeight) {
    const int ww = static_cast<int>(kWidth * (h / kHeight));
    const int b = static_cast<int>((w - ww) / 2);
    box = {b, 0, b + ww, height, false};
  } else {
    const int hh = static_cast<int>(kHeight * (w / kWidth));
    const int b = static_cast<int>((h - hh) / 2);
    box = {0, b, width, b + hh, true};
  }
  return box;
}

bool LargeEnough(QSize size) { return size.width() >= kWidth && size.height() >= kHeight; }

QImage DecodeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("image: cannot open %1").arg(path));
  if (file.size() > kMaxFileBytes)
    throw Refused(Refusal::FileSize, QStringLiteral("image: %1 is over 256 MiB").arg(path));
  return Decode(file);
}

QImage DecodeBytes(const QByteArray& bytes) {
  if (bytes.size() > kMaxFileBytes)
    throw Refused(Refusal::FileSize, QStringLiteral("image: the picture is over 256 MiB"));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return Decode(buffer);
}

QImage ScaleLanczos(const QImage& image, QSize target) {
  if (image.isNull() || target.isEmpty()) throw Error(QStringLiteral("image: nothing to scale"));
  InitMagick();
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  // RGBA rows of four-byte pixels carry no padding, so the buffer is one block.
  Magick::Image magick(static_cast<size_t>(rgba.width()), static_cast<size_t>(rgba.height()), "RGBA", Magick::CharPixel,
                       rgba.constBits());
  magick.filterType(Magick::LanczosFilter);
  Magick::Geometry size(static_cast<size_t>(target.width()), static_cast<size_t>(target.height()));
  // Here aspect(true) means that proportions may change. A crop rounded to whole pixels is seldom
  // exactly 828:464, and a resize that kept its shape could miss the target and end in the error
  // below.
  size.aspect(true);
  magick.resize(size);
  if (int(magick.columns()) != target.width() || int(magick.rows()) != target.height())
    throw Error(QStringLiteral("image: scaled to the wrong size"));
  QImage out(target, QImage::Format_RGBA8888);
  magick.write(0, 0, magick.columns(), magick.rows(), "RGBA", Magick::CharPixel, out.bits());
  // An opaque source gives an opaque result, so its PNG carries no alpha channel.
  return image.hasAlphaChannel() ? out : out.convertToFormat(QImage::Format_RGB32);
}

bool HoldsMarker(const QByteArray& bytes) {
  for (const char* marker : {kFileMarker, link_message::kSplit, "{PIC}", "{FILE}"})
    if (bytes.contains(marker)) return true;
  return false;
}

QByteArray PngAtLevel(const QImage& image, int level) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Qt's PNG writer takes the zlib level as a quality: level = (100 - quality) * 9 / 91.
  writer.setQuality(100 - (91 * level + 8) / 9);
  if (!writer.write(image)) throw Error(QStringLiteral("image: PNG not written (%1)").arg(writer.errorString()));
  return bytes;
}

QByteArray PngWithoutMarker(const QImage& image, const std::function<QByteArray(const QImage&, int)>& encode) {
  // A marker in compressed bytes is chance, and another level yields other bytes for the same
  // pixels. The first clean result ends the loop, so the later levels are rarely tried.
  for (int level : {6, 9, 1, 5, 3, 7, 2, 8, 4, 0}) {
    const QByteArray png = encode(image, level);
    if (!HoldsMarker(png)) return png;
  }
  throw Error(QStringLiteral("image: every PNG of the picture holds a separator"));
}

// The minimum size means that the crop is at least 828 x 464 too, so scaling never enlarges. The
// box is handed out before scaling and encoding, so it is already set if one of those throws.
QByteArray MakePicture(const QImage& image, CropBox* box) {
  if (!LargeEnough(image.size()))
    throw Error(QStringLiteral("image: %1 x %2 is below 828 x 464").arg(image.width()).arg(image.height()));
  const CropBox b = CenteredCrop(image.width(), image.height());
  if (box) *box = b;
  const QImage part = image.copy(b.left, b.top, b.right - b.left, b.bottom - b.top);
  return PngWithoutMarker(ScaleLanczos(part));
}

}  // namespace room_picture
