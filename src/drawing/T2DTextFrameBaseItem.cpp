#include "drawing/T2DTextFrameBaseItem.h"

#include "drawing/ItemDrawing.h"

const TClassInfo& T2DTextFrameBaseItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DTextFrameBaseItem, T2DColorTextItem>({});
  return info;
}

void T2DTextFrameBaseItem::SetFrameType(TFrameType AValue) {
  if (AValue == FFrameType) return;
  FFrameType = AValue;
  RequestRepaint();
}

QPoint T2DTextFrameBaseItem::TailTip(const TFloatRect& AViewRect) const {
  return QPoint(RoundEven(AViewRect.Left), RoundEven(AViewRect.Top));
}

void T2DTextFrameBaseItem::DrawCalloutOutline(TBitmap32& ABuffer, const QPolygonF& AOutline) const {
  sketra::drawing::StrokeClosedOutline(ABuffer, AOutline, Thickness(), clRed32);
}
