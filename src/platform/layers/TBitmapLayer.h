#pragma once

#include "platform/layers/TPositionedLayer.h"
#include "platform/raster/TBitmap32.h"

// A positioned layer that shows its own bitmap stretched over its location.
class TBitmapLayer : public TPositionedLayer {
 public:
  explicit TBitmapLayer(TLayerCollection* ALayerCollection = nullptr) : TPositionedLayer(ALayerCollection) {}

  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  // With AlphaHit a transparent pixel lets the mouse through.
  bool AlphaHit = false;

  bool HitTest(int X, int Y) const override;
  void Paint(TBitmap32& ABuffer) const override;

 private:
  TBitmap32 FBitmap;
};
