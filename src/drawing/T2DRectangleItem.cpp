#include "drawing/T2DRectangleItem.h"

#include "drawing/ItemDrawing.h"
#include "drawing/PenColorText.h"

const TClassInfo& T2DRectangleItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DRectangleItem, T2DAffineItem>({});
  return info;
}

bool T2DRectangleItem::HitTest(int X, int Y) const {
  return OutlineBandHitTest(X, Y);
}

QPolygonF T2DRectangleItem::Outline() const {
  const TFloatRect v = ViewRect();
  const double l = v.Left + 5, t = v.Top + 5, r = v.Right - 5, b = v.Bottom - 5;
  return {QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)};
}

void T2DRectangleItem::DoPaint(TBitmap32& ABuffer) const {
  sketra::drawing::StrokeClosedOutline(ABuffer, Outline(), Thickness(),
                                       sketra::drawing::ColorTextToColor32(PenColor()), &Transformation());
}
