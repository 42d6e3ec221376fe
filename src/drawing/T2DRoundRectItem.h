#pragma once

#include "drawing/T2DAffineItem.h"

// A rotatable outline shape, hit only near its outline.
class T2DRoundRectItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DRoundRectItem)

 public:
  explicit T2DRoundRectItem(TLayerCollection* ALayerCollection = nullptr) : T2DAffineItem(ALayerCollection) {}

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;
  // The outline in view coordinates, unrotated.
  QPolygonF Outline() const;
};
