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
  // When set, says what OnPaint blends when it paints one colour over one rectangle (see SolidFill).
  std::function<bool(const TCustomPaintLayer* Sender, QRect& AArea, TColor32& AColor)> OnSolidFill;

  bool HitTest(int X, int Y) const override {
    return OnHitTest ? OnHitTest(X, Y) : TPositionedLayer::HitTest(X, Y);
  }
  void Paint(TBitmap32& ABuffer) const override {
    if (OnPaint) OnPaint(this, ABuffer);
  }
  bool SolidFill(QRect& AArea, TColor32& AColor) const override {
    return OnSolidFill ? OnSolidFill(this, AArea, AColor) : false;
  }
};
