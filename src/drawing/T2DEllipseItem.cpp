#include "drawing/T2DEllipseItem.h"

#include <cmath>
#include <numbers>

#include "drawing/ItemDrawing.h"
#include "drawing/PenColorText.h"

const TClassInfo& T2DEllipseItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DEllipseItem, T2DAffineItem>({});
  return info;
}

bool T2DEllipseItem::HitTest(int X, int Y) const {
  if (!AffineHitTest(X, Y)) return false;
  const TFloatRect v = ViewRect();
  const double a = (v.Width() - 30) / 2.0, b = (v.Height() - 30) / 2.0;
  if (a <= 0 || b <= 0) return true;
  const QPoint p = UnrotatedPoint(X, Y);
  const double dx = p.x() - (v.Left + 15) - a, dy = p.y() - (v.Top + 15) - b;
  return dx * dx / (a * a) + dy * dy / (b * b) >= 1;
}

QPolygonF T2DEllipseItem::BuildEllipsePoints(const TFloatRect& AViewRect) {
  const double l = AViewRect.Left + 5, t = AViewRect.Top + 5, r = AViewRect.Right - 5,
               b = AViewRect.Bottom - 5;
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  const double m = std::fabs(std::min(rx, ry));
  const int n = static_cast<int>(std::trunc(std::numbers::pi / std::acos(m / (m + 0.125))));
  QPolygonF out;
  if (n <= 0) return out;
  out.reserve(n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    out.append(QPointF(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  return out;
}

QPolygonF T2DEllipseItem::Outline() const {
  return BuildEllipsePoints(ViewRect());
}

void T2DEllipseItem::DoPaint(TBitmap32& ABuffer) const {
  sketra::drawing::StrokeClosedOutline(ABuffer, Outline(), Thickness(),
                                       sketra::drawing::ColorTextToColor32(PenColor()), &Transformation());
}
