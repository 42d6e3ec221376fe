#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/core/UiThread.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A timer, notifier or child object used from a worker thread fails the test at once.
  sketra::InstallUiThreadChecks();
  // Headless unless the environment says otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
