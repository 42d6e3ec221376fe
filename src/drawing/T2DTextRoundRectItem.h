#pragma once

#include <QPoint>
#include <vector>

#include "drawing/T2DTextFrameBaseItem.h"

// A text note in a rounded-rectangle speech bubble 8 pixels outside its box.
class T2DTextRoundRectItem : public T2DTextFrameBaseItem {
  SKETRA_MAPPED_CLASS(T2DTextRoundRectItem)

 public:
  explicit T2DTextRoundRectItem(TLayerCollection* ALayerCollection = nullptr)
      : T2DTextFrameBaseItem(ALayerCollection) {}

  void DrawFrame(TBitmap32& ABuffer) const override;
  QPoint TailTip(const TFloatRect& AViewRect) const override;
  // The 43 outline points: four corner arcs clockwise, then the tail (base, tip, base).
  static std::vector<QPoint> BuildFramePoints(const TFloatRect& AViewRect, TFrameType AType);
};
