#include <gtest/gtest.h>

#include "platform/core/Fpu.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>

namespace {

fpu_control_t ControlWord() {
  fpu_control_t word = 0;
  _FPU_GETCW(word);
  return word;
}

}  // namespace

TEST(FpuTest, SetsDoublePrecisionOnlyWhereDoublesUseTheX87Unit) {
  const fpu_control_t before = ControlWord();
  SetX87DoublePrecision();
  const fpu_control_t after = ControlWord();
  if (X87PrecisionApplies()) {
    EXPECT_EQ(after & 0x0300, 0x0200);
    EXPECT_EQ(after & ~0x0300, before & ~0x0300) << "only the precision field may change";
    EXPECT_EQ(__fpu_control, after) << "the new word is the process default";
  } else {
    EXPECT_EQ(after, before) << "long double keeps its 64-bit mantissa";
  }
}

TEST(FpuTest, RepeatedCallsKeepTheSameWord) {
  SetX87DoublePrecision();
  const fpu_control_t once = ControlWord();
  SetX87DoublePrecision();
  EXPECT_EQ(ControlWord(), once);
}
#else
TEST(FpuTest, NoX87UnitHere) {
  EXPECT_FALSE(X87PrecisionApplies());
  SetX87DoublePrecision();
}
#endif
