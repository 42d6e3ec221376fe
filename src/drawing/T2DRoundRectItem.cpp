#include "drawing/T2DRoundRectItem.h"

#include <QPainterPath>

#include "drawing/ItemDrawing.h"
#include "drawing/PenColorText.h"

const TClassInfo& T2DRoundRectItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DRoundRectItem, T2DAffineItem>({});
  return info;
}

bool T2DRoundRectItem::HitTest(int X, int Y) const {
  return OutlineBandHitTest(X, Y);
}

QPolygonF T2DRoundRectItem::Outline() const {
  // The rectangle shrunk by 5 with corners of radius 8: the rectangle shrunk by 13 grown back by 8
  // with round joins.
  const TFloatRect v = ViewRect();
  const QRectF r(QPointF(v.Left + 5, v.Top + 5), QPointF(v.Right - 5, v.Bottom - 5));
  QPainterPath path;
  path.addRoundedRect(r.normalized(), 8, 8);
  QPolygonF poly = path.toFillPolygon();
  if (poly.size() > 1 && poly.first() == poly.last()) poly.removeLast();
  return poly;
}

void T2DRoundRectItem::DoPaint(TBitmap32& ABuffer) const {
  sketra::drawing::StrokeClosedOutline(ABuffer, Outline(), Thickness(),
                                       sketra::drawing::ColorTextToColor32(PenColor()), &Transformation());
}
