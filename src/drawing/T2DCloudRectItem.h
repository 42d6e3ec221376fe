#pragma once

#include "drawing/T2DAffineItem.h"

// A rotatable outline shape, hit only near its outline.
class T2DCloudRectItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DCloudRectItem)

 public:
  explicit T2DCloudRectItem(TLayerCollection* ALayerCollection = nullptr) : T2DAffineItem(ALayerCollection) {}

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;
  // The outline in view coordinates, unrotated.
  QPolygonF Outline() const;
  // The scalloped outline round a view rectangle: 14 (nx + ny) + 1 points, at most 16384 scallops a
  // side; empty when the rectangle shrunk by 15 has a negative size.
  static QPolygonF BuildCloudPoints(const TFloatRect& AViewRect);
};
