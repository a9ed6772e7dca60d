// Room pictures: the centred crop, bounded decoding, the Lanczos scale against PIL's, and
// PNG bytes that never hold a separator.

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/trace.h"
#include "core/model/room_picture.h"
#include "test_support.h"

using namespace room_picture;

namespace {

const QString kPeer = testing_support::SourcePath(QStringLiteral("tests/peers/picture_peer.py"));

QString PeerOut(const QStringList& args) {
  const auto r = testing_support::Python(kPeer, args);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out).trimmed();
}

QSize PngSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  return reader.canRead() ? reader.size() : QSize();
}

QImage Smooth(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
  return image;
}

TEST(RoomPicture, CropBoxesOfTheCommonSizes) {
  struct Case {
    int w, h;
    CropBox box;
  };
  const Case cases[] = {
      {828, 464, {0, 0, 828, 464, true}},       {1000, 464, {86, 0, 914, 464, false}},
      {1000, 500, {54, 0, 946, 500, false}},    {1920, 1080, {0, 2, 1920, 1077, true}},
      {1280, 720, {0, 1, 1280, 718, true}},     {1656, 928, {0, 0, 1656, 928, true}},
      {4000, 3000, {0, 379, 4000, 2620, true}}, {828, 1000, {0, 268, 828, 732, true}},
      {829, 464, {0, 0, 828, 464, false}},  // the spare column goes on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const CropBox b = CenteredCrop(c.w, c.h);
    EXPECT_EQ(b.left, c.box.left);
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.right, c.box.right);
    EXPECT_EQ(b.bottom, c.box.bottom);
    EXPECT_EQ(b.rows, c.box.rows);
  }
  for (QSize s : {QSize(827, 1000), QSize(2000, 463), QSize(0, 0)}) EXPECT_FALSE(LargeEnough(s)) << s.width();
  EXPECT_TRUE(LargeEnough(QSize(828, 464)));
  EXPECT_THROW(MakePicture(Smooth(827, 1000)), Error);
}

// Our crop and scale against PIL's LANCZOS on the same box: smooth images agree within a level.
TEST(RoomPicture, ScaledPixelsMatchPillowsLanczos) {
  QTemporaryDir dir;
  for (QSize size : {QSize(1000, 500), QSize(1920, 1080), QSize(828, 1000), QSize(1656, 928), QSize(828, 464)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    const QString source = dir.filePath(QStringLiteral("source.png"));
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
    PeerOut({"make", QString::number(size.width()), QString::number(size.height()), source});
    CropBox box;
    const QByteArray png = MakePicture(DecodeFile(source), &box);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(PngSize(png), QSize(828, 464));
    QFile out(ours);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    out.close();
    PeerOut({"lanczos", source, QString::number(box.left), QString::number(box.top), QString::number(box.right),
             QString::number(box.bottom), theirs});
    const QStringList diff = PeerOut({"diff", ours, theirs}).split(' ');
    ASSERT_EQ(diff.size(), 4);
    EXPECT_EQ(diff[0] + "x" + diff[1], "828x464");
    EXPECT_LE(diff[2].toDouble(), 1.0) << "mean difference";
    EXPECT_LE(diff[3].toInt(), 8) << "largest difference";
  }
}

TEST(RoomPicture, OutsideImagesAreBoundedBeforeDecoding) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    int w, h;
    bool refused;
  };
  // Headers alone, made by Python: a decoder that believed them would allocate the lot.
  const Case headers[] = {
      {"side over 16384", 16385, 10, true},
      {"over 64 megapixels", 8001, 8000, true},
      {"a side of 16384 exactly", 16384, 100, false},  // past the bounds, then unreadable
  };
  for (const Case& c : headers) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("header.png"));
    PeerOut({"header", QString::number(c.w), QString::number(c.h), path});
    try {
      DecodeFile(path);
      ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
      const QString what = QString::fromUtf8(e.what());
      EXPECT_EQ(what.contains("megapixels") || what.contains("side over"), c.refused) << e.what();
    }
  }
  // A file over 256 MiB is refused by its size (a sparse file: nothing is written).
  QFile big(dir.filePath(QStringLiteral("big.png")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  big.write("\x89PNG\r\n\x1a\n");
  ASSERT_TRUE(big.resize(kMaxFileBytes + 1));
  big.close();
  EXPECT_THROW(DecodeFile(big.fileName()), Error);
  EXPECT_THROW(DecodeBytes(QByteArray("no image at all")), Error);
  EXPECT_THROW(DecodeFile(dir.filePath(QStringLiteral("missing.png"))), Error);

  // Found by fuzzing: GIFs of a few bytes whose first frame says 3 x 3 or nothing, while the
  // decoder's canvas (the logical screen, or a frame placed far down) is over 200 megapixels.
  // Formats whose header does not give the decoded size are refused before decoding.
  for (const char* name : {"gif_large_screen.gif", "gif_frame_below_screen.gif"}) {
    SCOPED_TRACE(name);
    QFile gif(testing_support::SourcePath(QStringLiteral("tests/data/fuzz/") + QLatin1String(name)));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    try {
      DecodeBytes(gif.readAll());
      ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("gif format is not taken")) << e.what();
    }
  }
}

// The content decides the format, whatever the name, and a rotation tag is not applied.
TEST(RoomPicture, ContentDecidesTheFormatAndNoRotationIsApplied) {
  QTemporaryDir dir;
  const QString jpegNamedPng = dir.filePath(QStringLiteral("photo.png"));
  PeerOut({"rotated", "900", "500", jpegNamedPng});
  const QImage image = DecodeFile(jpegNamedPng);
  EXPECT_EQ(image.size(), QSize(900, 500));
  const QString pngNamedJpg = dir.filePath(QStringLiteral("picture.jpg"));
  PeerOut({"make", "830", "470", pngNamedJpg});
  EXPECT_EQ(DecodeFile(pngNamedJpg).size(), QSize(830, 470));
}

TEST(RoomPicture, PngBytesHoldingAMarkerAreWrittenAgainOrRefused) {
  for (const char* marker : {"{FILE_VER3}", "{SPLIT}", "{PIC}", "{FILE}"}) {
    EXPECT_TRUE(HoldsMarker(QByteArray("ab") + marker + "cd")) << marker;
  }
  for (const char* clean : {"", "{FILE", "{SPLIT ", "PIC}", "{pic}"}) EXPECT_FALSE(HoldsMarker(clean)) << clean;

  const QImage image = Smooth(828, 464);
  QList<int> levels;
  // The first two levels tried give a marker: the third one's bytes are kept.
  const auto twice = [&](const QImage& i, int level) {
    levels.append(level);
    QByteArray png = PngAtLevel(i, level);
    if (levels.size() <= 2) png.insert(40, "{PIC}");
    return png;
  };
  const QByteArray kept = PngWithoutMarker(image, twice);
  ASSERT_EQ(levels.size(), 3);
  EXPECT_EQ(kept, PngAtLevel(image, levels[2]));
  EXPECT_NE(levels[0], levels[1]);
  EXPECT_THROW(PngWithoutMarker(image, [](const QImage& i, int l) { return PngAtLevel(i, l) + "{FILE}"; }), Error);

  // Other levels are other bytes of the same pixels.
  const QByteArray fast = PngAtLevel(image, 1);
  const QByteArray small = PngAtLevel(image, 9);
  EXPECT_NE(fast, small);
  EXPECT_EQ(DecodeBytes(fast).convertToFormat(QImage::Format_RGB32),
            DecodeBytes(small).convertToFormat(QImage::Format_RGB32));
}

}  // namespace
