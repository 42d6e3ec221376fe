#include <gtest/gtest.h>

#include "uikit/XGScrollMath.h"

TEST(ScrollMath, ThumbMinimumFollowsTheTrack) {
  struct Case {
    int track, minimum;
  } cases[] = {{30, 10}, {60, 20}, {61, 20}, {500, 20}, {45, 15}, {11, 3}, {9, 3}, {12, 4}, {3, 3}, {0, 3}};
  for (const auto& c : cases) EXPECT_EQ(XGThumbMinimum(c.track), c.minimum) << "track " << c.track;
}

TEST(ScrollMath, ThumbSizeIsProportionalButNeverBelowTheMinimum) {
  struct Case {
    int length, button, view, total, size;
  } cases[] = {
      {50, 10, 100, 100000, 10},  // track 30: at least 10
      {80, 10, 100, 100000, 20},  // track 60: at least 20
      {31, 10, 100, 100000, 3},   // track 11: at least 3
      {220, 10, 200, 400, 100},   // half the content in view: half the track
      {220, 10, 200, 200, 200},   // everything in view: the whole track
  };
  for (const auto& c : cases)
    EXPECT_EQ(XGThumbSize(c.length, c.button, c.view, c.total), c.size)
        << "length " << c.length << " total " << c.total;
}

TEST(ScrollMath, PercentStaysWithinBounds) {
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(0, 100), 0);
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(50, 100), 50);
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(100, 100), 100);
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(150, 100), 100);
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(-5, 100), 0);
  // No free length (the thumb fills the track): always 0, never a division by zero.
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(10, 0), 0);
  EXPECT_DOUBLE_EQ(XGPercentFromPosition(10, -4), 0);
}

TEST(ScrollMath, DragIsClampedToTheFreeLength) {
  struct Case {
    int pos, delta, free, result;
  } cases[] = {{10, 5, 100, 15}, {90, 50, 100, 100}, {10, -50, 100, 0},
               {0, 0, 100, 0},   {5, 10, -3, 0},     {5, -10, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(XGDragPosition(c.pos, c.delta, c.free), c.result);
}

TEST(ScrollMath, WheelStepsByPageAndSnapsNearTheEnds) {
  EXPECT_EQ(XGWheelPosition(20, 10, 100, true), 30);
  EXPECT_EQ(XGWheelPosition(30, 10, 100, false), 20);
  EXPECT_EQ(XGWheelPosition(12, 10, 100, false), 0);   // within a page of the start
  EXPECT_EQ(XGWheelPosition(85, 10, 100, true), 100);  // within a page of the end
  EXPECT_EQ(XGWheelPosition(0, 10, 3, true), 3);       // a short bar still reaches its end
  EXPECT_EQ(XGWheelPosition(3, 10, 3, false), 0);
  // One notch from the top moves even when it lands exactly a page from the start.
  EXPECT_EQ(XGWheelPosition(0, 4, 60, true), 4);
}
