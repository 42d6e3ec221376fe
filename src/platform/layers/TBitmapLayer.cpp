#include "platform/layers/TBitmapLayer.h"

#include <cmath>

bool TBitmapLayer::HitTest(int X, int Y) const {
  if (!TPositionedLayer::HitTest(X, Y)) return false;
  if (!AlphaHit || FBitmap.Empty()) return true;
  const TFloatRect r = GetAdjustedLocation();
  if (r.Width() <= 0 || r.Height() <= 0) return false;
  const int bx = static_cast<int>(std::floor((X - r.Left) * FBitmap.Width() / r.Width()));
  const int by = static_cast<int>(std::floor((Y - r.Top) * FBitmap.Height() / r.Height()));
  return AlphaComponent(FBitmap.Pixel(bx, by)) != 0;
}

void TBitmapLayer::Paint(TBitmap32& ABuffer) const {
  if (FBitmap.Empty()) return;
  ABuffer.StretchDraw(GetAdjustedLocation().ToQRectF(), FBitmap);
}
