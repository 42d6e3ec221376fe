#include "drawing/T2DArrowItem.h"

#include <cmath>
#include <numbers>

#include "drawing/PenColorText.h"
#include "platform/raster/Polygons.h"

using namespace sketra::raster;

const TClassInfo& T2DArrowItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DArrowItem, T2DStraightItem>({});
  return info;
}

void T2DArrowItem::BuildArrow(const QPointF& S, const QPointF& E, int AThickness, QPolygonF& AHead,
                              QPolygonF& AShaft) {
  const int u = AThickness / 3 + 1;
  const double c = 10.0 * u, b = 6.0 * u, d = 2.0 * u;
  if (E.x() != S.x()) {
    double th = std::atan((E.y() - S.y()) / (E.x() - S.x()));
    if (E.x() > S.x()) th -= std::numbers::pi;
    const double ct = std::cos(th), st = std::sin(th);
    AHead = {E, QPointF(E.x() + c * ct - b * st, E.y() + c * st + b * ct),
             QPointF(E.x() + c * ct + b * st, E.y() + c * st - b * ct)};
    AShaft = {S, QPointF(E.x() + c * ct - d * st, E.y() + c * st + d * ct),
              QPointF(E.x() + c * ct + d * st, E.y() + c * st - d * ct)};
  } else {
    const double k = E.y() <= S.y() ? 1 : -1;
    AHead = {E, QPointF(E.x() - b, E.y() + k * c), QPointF(E.x() + b, E.y() + k * c)};
    AShaft = {S, QPointF(E.x() - d, E.y() + k * c), QPointF(E.x() + d, E.y() + k * c)};
  }
}

void T2DArrowItem::DoPaint(TBitmap32& ABuffer) const {
  QPolygonF head, shaft;
  BuildArrow(StartPos(), EndPos(), Thickness(), head, shaft);
  const TColor32 color = sketra::drawing::ColorTextToColor32(PenColor());
  PolygonFS(ABuffer, head, color, TPolyFillMode::Alternate);
  PolygonFS(ABuffer, shaft, color, TPolyFillMode::Alternate);
}
