// The one main of every test executable: a QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>

#include "core/base/state.h"
#include "gui/kit/appearance.h"
#include "test_support.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  app = &application;
  InitSharedState(testing_support::ProgramFolder());
  InitColours();
  return RUN_ALL_TESTS();
}
