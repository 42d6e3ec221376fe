#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/core/UiThread.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A timer, notifier or child object used from a worker thread fails the test at once.
  sketra::InstallUiThreadChecks();
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
