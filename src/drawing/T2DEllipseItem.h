#pragma once

#include "drawing/T2DAffineItem.h"

// A rotatable outline shape, hit only near its outline.
class T2DEllipseItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DEllipseItem)

 public:
  explicit T2DEllipseItem(TLayerCollection* ALayerCollection = nullptr) : T2DAffineItem(ALayerCollection) {}

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;
  // The outline in view coordinates, unrotated.
  QPolygonF Outline() const;
  static QPolygonF BuildEllipsePoints(const TFloatRect& AViewRect);
};
