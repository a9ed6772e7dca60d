// The main of the core's test executables: no widgets and no display, a QCoreApplication.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "core/base/state.h"
#include "test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  InitSharedState(testing_support::ProgramFolder());
  return RUN_ALL_TESTS();
}
