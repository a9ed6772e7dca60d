#include "gui/shell/scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/base/state.h"
#include "core/base/trace.h"
#include "core/formats/bounded_read.h"
#include "core/formats/port_rules.h"
#include "core/formats/text_codes.h"
#include "gui/kit/appearance.h"
#include "gui/kit/message_box.h"
#include "gui/platform/platform.h"

namespace scaling {

namespace {
const char kScaleFile[] = "LumoKNX2.res";
// A scale file is a handful of characters; anything larger is not one.
constexpr qint64 kMaxScaleFile = 4096;
}  // namespace

QString ScreenText(int width, int height, double dotsPerInchX) {
  return QStringLiteral("Screen %1x%2 %3DPI").arg(width).arg(height).arg(static_cast<long long>(dotsPerInchX));
}

int ComputedStep(int height) { return static_cast<int>((height / 720.0 - 1.0) * 10.0); }

int FittingStep(int screenWidth, int windowWidth) {
  // width * (10 + step) <= screen * 10, in whole numbers; rounded toward minus infinity.
  const long long room = static_cast<long long>(screenWidth) * 10;
  long long factor = room / windowWidth;
  if (factor * windowWidth > room) --factor;
  return static_cast<int>(factor - 10);
}

int ComputedStep(const QSize& screen, std::optional<int> windowWidth) {
  const int byHeight = ComputedStep(screen.height());
  if (!windowWidth || *windowWidth <= 0 || screen.width() <= 0) return byHeight;
  return std::min(byHeight, FittingStep(screen.width(), *windowWidth));
}

std::optional<int> MainWindowWidth() {
  QFile file(APP_PATH + QStringLiteral("LumoKNX.ui"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  // <ui> <widget class="QMainWindow"> <property name="geometry"> <rect> ... <width>
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("ui")) return std::nullopt;
  while (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("widget")) {
      xml.skipCurrentElement();
      continue;
    }
    while (xml.readNextStartElement()) {
      if (xml.name() != QLatin1String("property") ||
          xml.attributes().value(QLatin1String("name")) != QLatin1String("geometry")) {
        xml.skipCurrentElement();
        continue;
      }
      if (!xml.readNextStartElement() || xml.name() != QLatin1String("rect")) return std::nullopt;
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("width")) {
          xml.skipCurrentElement();
          continue;
        }
        bool ok = false;
        const int width = xml.readElementText().trimmed().toInt(&ok);
        if (!ok || width <= 0) return std::nullopt;
        return width;
      }
      return std::nullopt;
    }
    return std::nullopt;  // the top widget has no geometry
  }
  return std::nullopt;
}

std::optional<int> ParseStep(const QByteArray& content) {
  // A byte-order mark stays a character, and so makes the content no number.
  const std::optional<QString> text = StrictUtf8(content);
  if (!text) return std::nullopt;
  const std::optional<qint64> step = WholeNumber(*text);
  if (!step || *step < std::numeric_limits<int>::min() || *step > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*step);
}

QString ScaleText(double scale) {
  QString text = QString::number(scale, 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QByteArray StepFileText(int step) { return QByteArray::number(step); }

QString StepFilePath() { return AppDataPath() + QLatin1Char('/') + QLatin1String(kScaleFile); }

std::optional<StepRange> SliderRange() {
  QFile file(APP_PATH + QStringLiteral("_scale.ui"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("widget") ||
        xml.attributes().value(QLatin1String("name")) != QLatin1String("Slider"))
      continue;
    // Qt's own defaults stand for a range the file leaves out.
    StepRange range;
    while (xml.readNextStartElement()) {
      const QString property = xml.attributes().value(QLatin1String("name")).toString();
      const bool bound = xml.name() == QLatin1String("property") &&
                         (property == QLatin1String("minimum") || property == QLatin1String("maximum"));
      if (!bound) {
        xml.skipCurrentElement();
        continue;
      }
      if (!xml.readNextStartElement()) continue;  // an empty property: already at its end
      bool ok = false;
      const int value = xml.name() == QLatin1String("number") ? xml.readElementText().trimmed().toInt(&ok) : 0;
      if (!ok) return std::nullopt;
      (property == QLatin1String("minimum") ? range.minimum : range.maximum) = value;
      xml.skipCurrentElement();  // the rest of the property
    }
    if (xml.hasError() || range.minimum > range.maximum) return std::nullopt;
    return range;
  }
  return std::nullopt;
}

std::optional<int> ReadStepFile(const QString& path, const std::optional<StepRange>& range) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::optional<QByteArray> read = ReadAtMost(file, kMaxScaleFile);
  if (!read) return std::nullopt;
  const QByteArray& content = *read;
  const std::optional<int> step = ParseStep(content);
  // A step the slider cannot show would make the dialog rewrite it unasked: not a usable file.
  if (step && range && !range->Contains(*step)) return std::nullopt;
  return step;
}

}  // namespace scaling

namespace {
const QString kLabelText = QStringLiteral("Масштабирование интерфейса ");
}

QSize MeasureScreen(int& argc, char** argv) {
  // The measuring object takes the toolkit's own options (-platform, -style ...) out of the
  // arguments it is given; it gets a copy, so that the real application object sees them too.
  std::vector<QByteArray> copies(argv, argv + argc);
  std::vector<char*> arguments;
  for (QByteArray& a : copies) arguments.push_back(a.data());
  arguments.push_back(nullptr);
  int argc1 = argc;
  QSize measured;
  {
    QApplication app1(argc1, arguments.data());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw Error(QStringLiteral("no primary screen"));
    const QSize size = screen->size();
    DPI = scaling::ScreenText(size.width(), size.height(), screen->physicalDotsPerInchX());
    measured = size;
  }
  RESF = false;
  return measured;
}

void WorkOutScale(const QSize& screen) {
  RESF = false;
  const std::optional<scaling::StepRange> range = scaling::SliderRange();
  std::optional<int> stored;
  try {
    stored = scaling::ReadStepFile(scaling::StepFilePath(), range);
  } catch (...) {
    stored.reset();
  }
  if (stored) {
    RES = *stored;
    RESF = true;
  } else {
    RES = scaling::ComputedStep(screen, scaling::MainWindowWidth());
    if (range) RES = range->Clamp(RES);
  }
  RE = 1.0 + RES / 10.0;
  qputenv("QT_SCALE_FACTOR", scaling::ScaleText(RE).toLatin1());
  // Qt 5 paints no device pixel ratio below 1: the screens' factor takes such a scale back
  // out (one entry per screen, in screen order) and the designer forms shrink by it instead.
  if (RE < 1.0) {
    const QByteArray inverse = QByteArray::number(1.0 / RE, 'g', 17);
    QByteArrayList perScreen;
    for (int i = 0; i < 16; ++i) perScreen << inverse;
    qputenv("QT_SCREEN_SCALE_FACTORS", perScreen.join(';'));
  }
}

void SetHighDpiAttributes() {
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

Scale::Scale() {
  try {
    BuildFrame(this);
    RES = 0;
  } catch (...) {
    WriteTrace();
  }
  connect(W<QSlider>(this, "Slider"), &QSlider::valueChanged, this, &Scale::Slider_click);
}

void Scale::Slider_click() {
  const int position = W<QSlider>(this, "Slider")->value();
  W<QLabel>(this, "label")->setText(kLabelText + scaling::ScaleText(1 + position / 10.0));
}

void Scale::Init() {
  W<QLabel>(this, "DPI")->setText(::DPI);
  RES = ::RES;
  W<QSlider>(this, "Slider")->setValue(::RES);
  W<QLabel>(this, "label")->setText(kLabelText + scaling::ScaleText(::RE));
  show();
}

void Scale::Close_clicked() {
  const int position = W<QSlider>(this, "Slider")->value();
  if (position == RES) {
    close();
    return;
  }
  // A scale file that cannot be written is not reported: the next start then computes its step.
  try {
    QSaveFile file(scaling::StepFilePath());
    if (file.open(QIODevice::WriteOnly)) {
      file.write(scaling::StepFileText(position));
      file.commit();
    }
  } catch (...) {
  }
  QThread::msleep(100);
  const bool restarted = platform::Current().RestartSelf(platform::ExecutablePath(), {});
  QThread::msleep(100);
  if (!restarted) {
    // The new step is stored; without a new process it applies from the next start on.
    Message failed;
    failed.title = QStringLiteral("LumoController");
    failed.text = QStringLiteral(
        "Не удалось перезапустить программу. Новый масштаб будет применён "
        "при следующем запуске.");
    failed.icon = QMessageBox::Critical;
    ShowMessage(failed);
    close();
    return;
  }
  platform::Current().ExitNow(0);
}
