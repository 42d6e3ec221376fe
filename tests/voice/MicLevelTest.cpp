#include <gtest/gtest.h>

#include <vector>

#include "voice/MicLevel.h"

using namespace sketra::voice;

TEST(MicLevel, HighSamplesBecomeZeroAndThePeakIsTheLargestOfTheRest) {
  // 60 000 and -1 read unsigned are 50 000 or more: zeroed, not counted.
  std::vector<qint16> block = {static_cast<qint16>(60000 - 65536), -1, 1200, -15536, 300, -15537};
  EXPECT_EQ(MeasureMicBlock(block.data(), 2), 0);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(MeasureMicBlock(block.data(), 5), 1200);
  EXPECT_EQ(block[3], 0) << "-15 536 is 50 000 unsigned";
  EXPECT_EQ(block[4], 300);
  // -15 537 is 49 999 unsigned: kept, and far past the cap.
  EXPECT_EQ(MeasureMicBlock(block.data(), 6), kMeterMaxPeak);
  EXPECT_EQ(block[5], -15537);
}

TEST(MicLevel, ThePeakStopsAtTheCapAndLightsEveryCell) {
  std::vector<qint16> block = {static_cast<qint16>(60000 - 65536), -1, 9000, 10000, 10001, -1, 32767};
  EXPECT_EQ(MeasureMicBlock(block.data(), qsizetype(block.size())), kMeterMaxPeak);
  // The scan stopped at 10 001: what follows is left as it was.
  EXPECT_EQ(block[5], -1);
  EXPECT_EQ(MeterLevel(kMeterMaxPeak), 20);
  EXPECT_EQ(MeterLevel(MeasureMicBlock(block.data(), 4)), 20) << "exactly 10 000 is full too";
}

TEST(MicLevel, CellsAreWholeTwentieths) {
  const struct {
    int Peak;
    int Cells;
  } cases[] = {{0, 0},     {499, 0},    {500, 1}, {999, 1},   {5000, 10},
               {9999, 19}, {10000, 20}, {-3, 0},  {40000, 20}};
  for (const auto& c : cases) EXPECT_EQ(MeterLevel(c.Peak), c.Cells) << c.Peak;
}
