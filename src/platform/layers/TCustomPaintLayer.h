#pragma once

#include <functional>

#include "platform/layers/TPositionedLayer.h"

// A positioned layer whose owner paints it through OnPaint (view coordinates).
class TCustomPaintLayer : public TPositionedLayer {
 public:
  explicit TCustomPaintLayer(TLayerCollection* ALayerCollection = nullptr)
      : TPositionedLayer(ALayerCollection) {}

  std::function<void(const TCustomPaintLayer* Sender, TBitmap32& ABuffer)> OnPaint;
  // When set, decides the hit test instead of the location.
  std::function<bool(int X, int Y)> OnHitTest;

  bool HitTest(int X, int Y) const override {
    return OnHitTest ? OnHitTest(X, Y) : TPositionedLayer::HitTest(X, Y);
  }
  void Paint(TBitmap32& ABuffer) const override {
    if (OnPaint) OnPaint(this, ABuffer);
  }
};
