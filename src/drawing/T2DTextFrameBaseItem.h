#pragma once

#include <QPoint>

#include "drawing/T2DColorTextItem.h"

// Where a callout's tail sits.
enum TFrameType {
  FTLeftTop,
  FTRightTop,
  FTTopRight,
  FTBottomRight,
  FTRightBottom,
  FTLeftBottom,
  FTBottomLeft,
  FTTopLeft
};

// Base of the speech-bubble notes. The tail position is not saved: a loaded callout has FTLeftTop.
class T2DTextFrameBaseItem : public T2DColorTextItem {
  SKETRA_MAPPED_CLASS(T2DTextFrameBaseItem)

 public:
  explicit T2DTextFrameBaseItem(TLayerCollection* ALayerCollection = nullptr)
      : T2DColorTextItem(ALayerCollection) {}

  TFrameType FrameType() const { return FFrameType; }
  void SetFrameType(TFrameType AValue);
  // Where the tail's tip would point for a box at AViewRect with this item's tail (view pixels);
  // a frame too small for a tail gives its box's top-left corner.
  virtual QPoint TailTip(const TFloatRect& AViewRect) const;

 protected:
  // Both frames: the closed outline stroked at the line width in opaque red, whatever the pen colour.
  void DrawCalloutOutline(TBitmap32& ABuffer, const QPolygonF& AOutline) const;

 private:
  TFrameType FFrameType = FTLeftTop;
};
