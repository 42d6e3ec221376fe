#pragma once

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

 protected:
  // Both frames: the closed outline stroked at the line width in opaque red, whatever the pen colour.
  void DrawCalloutOutline(TBitmap32& ABuffer, const QPolygonF& AOutline) const;

 private:
  TFrameType FFrameType = FTLeftTop;
};
