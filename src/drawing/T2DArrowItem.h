#pragma once

#include <QPolygonF>

#include "drawing/T2DStraightItem.h"

// A straight line drawn as an arrow: a head triangle at the end and a thin shaft triangle from the start.
class T2DArrowItem : public T2DStraightItem {
  SKETRA_MAPPED_CLASS(T2DArrowItem)

 public:
  explicit T2DArrowItem(TLayerCollection* ALayerCollection = nullptr) : T2DStraightItem(ALayerCollection) {}

  void DoPaint(TBitmap32& ABuffer) const override;
  // Head and shaft triangles from S to E for a line width.
  static void BuildArrow(const QPointF& S, const QPointF& E, int AThickness, QPolygonF& AHead,
                         QPolygonF& AShaft);
};
