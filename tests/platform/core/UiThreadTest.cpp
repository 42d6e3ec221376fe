// The checks that keep workers off the user-interface thread's objects: silent on that thread, fatal
// from any other in checked builds, for our own guards and for Qt's reports of cross-thread timers.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <thread>

#include "platform/core/UiThread.h"
#include "platform/layers/TCustomLayer.h"
#include "platform/layers/TLayerCollection.h"

namespace {

void OnAWorker(const std::function<void()>& AWork) {
  std::thread(AWork).join();
}

TEST(UiThreadTest, TheUiThreadIsTheApplicationsAndWorkersAreNot) {
  EXPECT_TRUE(sketra::IsUiThread());
  bool onWorker = true;
  OnAWorker([&] { onWorker = sketra::IsUiThread(); });
  EXPECT_FALSE(onWorker);
  // Nothing happens on the right thread, nor for a layer that no view shows.
  sketra::AssertUiThread("a test");
  TCustomLayer alone;
  OnAWorker([&] { alone.Changed(); });
}

class UiThreadDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sketra::UiThreadChecksAreFatal()) GTEST_SKIP() << "the checks only log in this build";
    // The child runs the test program again from the start, so it has its application and checks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(UiThreadDeathTest, ARepaintRequestFromAWorkerStopsTheProgram) {
  TLayerCollection layers;
  int repaints = 0;
  layers.OnChange = [&] { ++repaints; };
  TCustomLayer layer(&layers);
  layer.Changed();
  EXPECT_EQ(repaints, 1);
  EXPECT_DEATH(OnAWorker([&] { layer.Changed(); }),
               "a repaint request of a shown layer called off the user-interface thread");
}

TEST_F(UiThreadDeathTest, ATimerStartedFromAWorkerStopsTheProgram) {
  QTimer timer;
  EXPECT_DEATH(OnAWorker([&] { timer.start(50); }),
               "Qt reports cross-thread use: .*Timers cannot be started");
}

}  // namespace
