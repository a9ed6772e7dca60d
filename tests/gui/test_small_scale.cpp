// Interface scales below 1.0: Qt 5 paints no pixel ratio under 1, so the start-up cancels the
// factor on the screens and the designer forms shrink by it instead.
#include <gtest/gtest.h>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "gui/kit/designer.h"

namespace {

class ScaleEnv {
 public:
  explicit ScaleEnv(const QByteArray& factor)
      : old_(qgetenv("QT_SCALE_FACTOR")), had_(qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    qputenv("QT_SCALE_FACTOR", factor);
  }
  ~ScaleEnv() {
    if (had_)
      qputenv("QT_SCALE_FACTOR", old_);
    else
      qunsetenv("QT_SCALE_FACTOR");
  }

 private:
  QByteArray old_;
  bool had_;
};

struct Built {
  QSize window;
  QSize close;
};

Built Build(const QByteArray& factor) {
  ScaleEnv env(factor);
  QMainWindow w;
  Ui_ScaleWindow ui;
  ui.setupUi(&w);
  auto* close = W<QPushButton>(&w, "Close");
  return {w.size(), close->size()};
}

}  // namespace

TEST(SmallScale, FormsShrinkBelowOneAndStayAsDesignedFromOneUp) {
  const Built one = Build("1.0");
  const Built half = Build("0.5");
  const Built large = Build("1.5");  // Qt itself scales from 1 up: the form stays as designed
  EXPECT_EQ(large.window, one.window);
  EXPECT_NEAR(half.window.width(), one.window.width() / 2.0, 1.0);
  EXPECT_NEAR(half.window.height(), one.window.height() / 2.0, 1.0);
  EXPECT_NEAR(half.close.width(), one.close.width() / 2.0, 1.0);
}
