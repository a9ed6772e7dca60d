// Draws the program's own pictures into a folder:
//   icon.png     the window icon
//   LumoKNX.pxm  the main window's banner (PNG bytes; its size enters the library digest)
//   _ts.png      the placeholder room picture, 828 x 464
// Usage: lumo-pictures FOLDER   (QT_QPA_PLATFORM=offscreen works)
#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <cstdio>

namespace {

const QColor kBlue(0x00, 0x50, 0xa0);
const QColor kLight(0xf0, 0xf6, 0xff);
const QColor kAccent(0x00, 0x9e, 0xd8);

// The PNG is encoded in memory first, so a failed encode returns before the target is opened. The
// format is named because the suffix .pxm would not tell Qt which one to use.
bool Save(const QImage& image, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  // The result of write() need not be tested here: QSaveFile remembers a write error, and commit()
  // then returns false and leaves an existing file at the path as it was.
  return file.commit();
}

// A rounded square with a stylised bulb-and-link mark.
void DrawMark(QPainter& p, const QRectF& r) {
  const qreal s = r.width();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, kAccent);
  g.setColorAt(1, kBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(r, s * 0.2, s * 0.2);

  p.setPen(QPen(Qt::white, s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF c = r.center() - QPointF(0, s * 0.08);
  p.drawEllipse(c, s * 0.2, s * 0.2);
  // Base of the bulb.
  p.drawLine(QPointF(c.x() - s * 0.09, c.y() + s * 0.3), QPointF(c.x() + s * 0.09, c.y() + s * 0.3));
  p.drawLine(QPointF(c.x() - s * 0.06, c.y() + s * 0.39), QPointF(c.x() + s * 0.06, c.y() + s * 0.39));
  // Rays.
  for (int i = -1; i <= 1; ++i) {
    // setAngle() turns the line about c and keeps its length; angles run counter-clockwise from
    // the right, giving 50, 90 and 130 degrees. With s = 60 the line is 24 long and the drawn part
    // runs from 17.28 to 22.8, clear of the bulb's radius of 12.
    QLineF ray(c, c + QPointF(0, -s * 0.4));
    ray.setAngle(90 + i * 40);
    QLineF outer(ray.pointAt(0.72), ray.pointAt(0.95));
    p.drawLine(outer);
  }
}

QImage Icon() {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; clearing them also keeps the corners outside the rounded
  // square transparent.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawMark(p, QRectF(2, 2, 60, 60));
  return image;
}

QImage Banner() {
  QImage image(180, 84, QImage::Format_ARGB32_Premultiplied);
  image.fill(kLight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawMark(p, QRectF(8, 14, 56, 56));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(26);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRectF(70, 16, 108, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumo"));
  p.setPen(kAccent);
  // This box overlaps the one above, but centring puts the two lines of text at y = 33 and y = 55,
  // 22 pixels apart.
  p.drawText(QRectF(70, 40, 108, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KNX"));
  return image;
}

QImage RoomPlaceholder() {
  QImage image(828, 464, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 464);
  g.setColorAt(0, QColor(0xe4, 0xee, 0xf8));
  g.setColorAt(1, QColor(0xc8, 0xd8, 0xea));
  // Covers the whole image, so no separate fill is needed.
  p.fillRect(image.rect(), g);
  // A simple room outline: back wall, floor and a window.
  p.setPen(QPen(QColor(0x7d, 0x9c, 0xbf), 3));
  p.setBrush(Qt::NoBrush);
  // Centred on x = 414, half the image width; the corner lines, window and mark keep to the same
  // axis.
  const QRectF wall(214, 90, 400, 230);
  p.drawRect(wall);
  p.drawLine(wall.topLeft(), QPointF(60, 20));
  p.drawLine(wall.topRight(), QPointF(768, 20));
  p.drawLine(wall.bottomLeft(), QPointF(60, 444));
  p.drawLine(wall.bottomRight(), QPointF(768, 444));
  p.setBrush(QColor(0xf4, 0xf8, 0xfc));
  p.drawRect(QRectF(344, 140, 140, 100));
  p.drawLine(QPointF(414, 140), QPointF(414, 240));
  p.drawLine(QPointF(344, 190), QPointF(484, 190));
  DrawMark(p, QRectF(384, 342, 60, 60));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin while being
  // constructed. A value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  // Tested after construction because QGuiApplication removes the options it recognises from argc
  // and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumo-pictures FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // All pictures are drawn before the first is written, and the banner's text needs the
  // application object to exist.
  const struct {
    const char* name;
    QImage image;
  } pictures[] = {{"icon.png", Icon()}, {"LumoKNX.pxm", Banner()}, {"_ts.png", RoomPlaceholder()}};
  for (const auto& picture : pictures) {
    const QString path = folder.filePath(QString::fromLatin1(picture.name));
    if (!Save(picture.image, path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      // Stops at the first failure; pictures already written stay in the folder.
      return 1;
    }
  }
  return 0;
}
