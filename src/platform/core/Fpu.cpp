#include "platform/core/Fpu.h"

#if defined(__i386__) && !defined(__SSE2_MATH__)
#include <fpu_control.h>
#define SKETRA_X87_DOUBLES 1
#endif

bool X87PrecisionApplies() {
#ifdef SKETRA_X87_DOUBLES
  return true;
#else
  // x86-64 and the others compute doubles in SSE or VFP registers; the x87 unit there only serves
  // long double, which must keep its full 64-bit mantissa.
  return false;
#endif
}

void SetX87DoublePrecision() {
#ifdef SKETRA_X87_DOUBLES
  // Precision control is bits 8-9: 10b is 53 bits.
  const fpu_control_t word = (__fpu_control & 0xFCFF) | 0x0200;
  __asm__ __volatile__("fnclex");
  _FPU_SETCW(word);
  __fpu_control = word;
#endif
}
