#pragma once
// Interface scale: the start-up steps that settle QT_SCALE_FACTOR, and the scale dialog.

#include <QByteArray>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <optional>

#include "gui/kit/appearance.h"
#include "gui/kit/designer.h"

class Scale : public QMainWindow, public Ui_ScaleWindow {
  Q_OBJECT

 public:
  Scale();

  // The step that was in force when the dialog was last opened.
  int RES = 0;

  void Slider_click();
  void Init();
  void Close_clicked();
};

// A throw-away application object measures the primary screen, sets DPI and returns the
// screen size; the object is gone when this returns.
QSize MeasureScreen(int& argc, char** argv);
// RES and RESF from "LumoKNX2.res" (or computed from the screen), RE, QT_SCALE_FACTOR.
void WorkOutScale(const QSize& screen);
// The high-DPI settings that must precede the real application object.
void SetHighDpiAttributes();

namespace scaling {

struct StepRange {
  int minimum = 0;
  int maximum = 99;
  int Clamp(int step) const { return step < minimum ? minimum : (step > maximum ? maximum : step); }
  bool Contains(int step) const { return step >= minimum && step <= maximum; }
};

// "Screen 1920x1080 141DPI": the dots per inch truncated toward zero.
QString ScreenText(int width, int height, double dotsPerInchX);
// The step for a screen height without a scale file: int((height / 720 - 1) * 10).
int ComputedStep(int height);
// The largest step at which a window `windowWidth` pixels wide at scale 1.0 still fits a screen
// `screenWidth` pixels wide.
int FittingStep(int screenWidth, int windowWidth);
// The step without a scale file: the height's step, lowered where the main window (its width at
// scale 1.0; none: unknown) would be wider than the screen at it.
int ComputedStep(const QSize& screen, std::optional<int> windowWidth);
// The main window's width at scale 1.0 as "LumoKNX.ui" in the program folder gives it; none when
// the file or the width cannot be read.
std::optional<int> MainWindowWidth();
// The step held by the scale file's content: blanks and line ends around an optional sign and
// decimal digits; anything else (or text that is not UTF-8) gives none.
std::optional<int> ParseStep(const QByteArray& content);
// The shortest decimal text of a scale that reads back the same, with at least one digit after
// the point: 1.0, 1.3, 0.30000000000000004.
QString ScaleText(double scale);
// The scale file's content for a step: decimal digits, "-" before a negative step, no line end.
QByteArray StepFileText(int step);
// "LumoKNX2.res" in the application-data folder.
QString StepFilePath();
// The range of the dialog's slider as "_scale.ui" in the program folder gives it; none when the
// file or its slider cannot be read.
std::optional<StepRange> SliderRange();
// The step stored in the scale file, when it can be read and lies inside `range` (when known).
std::optional<int> ReadStepFile(const QString& path, const std::optional<StepRange>& range);

}  // namespace scaling
