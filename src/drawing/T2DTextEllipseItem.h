#pragma once

#include <QPoint>
#include <vector>

#include "drawing/T2DTextFrameBaseItem.h"

// A text note in an elliptic speech bubble round its box grown by a fifth on every side.
class T2DTextEllipseItem : public T2DTextFrameBaseItem {
  SKETRA_MAPPED_CLASS(T2DTextEllipseItem)

 public:
  explicit T2DTextEllipseItem(TLayerCollection* ALayerCollection = nullptr)
      : T2DTextFrameBaseItem(ALayerCollection) {}

  struct TEllipseFrame {
    // The arc is traced with semi-axes A and B; past a size no screen shows it is traced smaller and
    // its points spread StepX and StepY pixels apart, so the point count stays bounded.
    int A = 0, B = 0, W = 0, Y0 = 0, N = 0, StepX = 1, StepY = 1;
    std::vector<QPoint> Quarter;  // the n quarter-arc points
    std::vector<QPoint> Outline;  // 4n - 20 points with the tail tip last; 3n without a tail when n <= 20
  };
  static TEllipseFrame BuildFrame(const TFloatRect& AViewRect, TFrameType AType);

  void DrawFrame(TBitmap32& ABuffer) const override;
  QPoint TailTip(const TFloatRect& AViewRect) const override;
};
