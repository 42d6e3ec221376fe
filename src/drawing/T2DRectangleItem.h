#pragma once

#include "drawing/T2DAffineItem.h"

// A rotatable outline shape, hit only near its outline.
class T2DRectangleItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DRectangleItem)

 public:
  explicit T2DRectangleItem(TLayerCollection* ALayerCollection = nullptr) : T2DAffineItem(ALayerCollection) {}

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;
  // The outline in view coordinates, unrotated.
  QPolygonF Outline() const;
};
