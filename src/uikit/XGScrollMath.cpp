#include "uikit/XGScrollMath.h"

#include <algorithm>
#include <cmath>

int XGThumbMinimum(int track) {
  int m = std::min(track / 3, 20);
  if (m <= 3) m = 3;
  return m;
}

int XGThumbSize(int length, int buttonSize, int viewLength, int total) {
  const int track = length - 2 * buttonSize;
  const int s = total > 0 ? static_cast<int>(std::lround(double(viewLength) * track / total)) : track;
  return std::max(s, XGThumbMinimum(track));
}

double XGPercentFromPosition(int pos, int freeLength) {
  if (freeLength <= 0) return 0;
  return std::clamp(pos * 100.0 / freeLength, 0.0, 100.0);
}

int XGDragPosition(int pos, int delta, int freeLength) {
  const int hi = std::max(freeLength, 0);
  return std::clamp(pos + delta, 0, hi);
}

int XGWheelPosition(int last, int page, int freeLength, bool down) {
  const int hi = std::max(freeLength, 0);
  int p = down ? std::min(last + page, hi) : std::max(last - page, 0);
  // The end the wheel moves towards wins when both snaps apply (a short bar).
  if (down) {
    if (p > hi - page) return hi;
    if (p < page) return 0;
  } else {
    if (p < page) return 0;
    if (p > hi - page) return hi;
  }
  return p;
}
