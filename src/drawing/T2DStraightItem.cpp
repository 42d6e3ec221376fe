#include "drawing/T2DStraightItem.h"

#include <cmath>

#include "drawing/PenColorText.h"
#include "platform/raster/Polygons.h"

using namespace sketra::raster;

const TClassInfo& T2DStraightItem::StaticClassInfo() {
  using C = T2DStraightItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DDrawObjectItem>({
      MapProperty("StartPoint", &C::StartPoint, &C::SetStartPoint),
      MapProperty("EndPoint", &C::EndPoint, &C::SetEndPoint),
      MapProperty("Inited", &C::Inited, &C::SetInited),
  });
  return info;
}

QPointF T2DStraightItem::GetCornerPoint(quint32 AFlags) const {
  const TFloatRect r = ViewRect();
  return QPointF((AFlags & 1) ? r.Left : r.Right, (AFlags & 2) ? r.Top : r.Bottom);
}

namespace {

bool InSquare(int x, int y, const QPointF& c) {
  const int cx = RoundEven(c.x()), cy = RoundEven(c.y());
  return x >= cx - 5 && x < cx + 5 && y >= cy - 5 && y < cy + 5;
}

double Dist(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Moves a corner flag pair across: clears AFrom and sets ATo.
quint32 Flip(quint32 flags, quint32 from, quint32 to) {
  return (flags & ~from) | to;
}

}  // namespace

bool T2DStraightItem::HitTest(int X, int Y) const {
  const QPointF s = StartPos(), e = EndPos();
  if (InSquare(X, Y, s) || InSquare(X, Y, e)) return true;
  if (!T2DDrawObjectItem::HitTest(X, Y)) return false;
  const QPointF p(X, Y);
  return Dist(s, p) + Dist(e, p) < Dist(s, e) + 0.5;
}

TRBDragState T2DStraightItem::GetDragState(int X, int Y) {
  const QPointF s = StartPos(), e = EndPos();
  if (std::fabs(X - e.x()) < 5 && std::fabs(Y - e.y()) < 5) {
    FCurState = msEnd;
    if (e.x() <= s.x()) return e.y() <= s.y() ? dsSizeTL : dsSizeBL;
    return e.y() <= s.y() ? dsSizeTR : dsSizeBR;
  }
  if (std::fabs(X - s.x()) < 5 && std::fabs(Y - s.y()) < 5) {
    FCurState = msStart;
    if (s.x() < e.x()) return s.y() < e.y() ? dsSizeTL : dsSizeBL;
    return s.y() < e.y() ? dsSizeTR : dsSizeBR;
  }
  FCurState = msNone;
  return dsMove;
}

void T2DStraightItem::DoSetLocation(const TFloatRect& ANewLocation) {
  const TFloatRect old = Location();
  if (!FInited) {
    FStartPoint = 3;
    FEndPoint = 12;
    FInited = true;
  } else if (FCurState != msNone) {
    // The dragged end's flags decide; both ends change together.
    quint32& moving = FCurState == msStart ? FStartPoint : FEndPoint;
    quint32& fixed = FCurState == msStart ? FEndPoint : FStartPoint;
    if ((moving & 1) && old.Right <= ANewLocation.Left) {
      moving = Flip(moving, 1, 4);
      fixed = Flip(fixed, 4, 1);
    } else if (!(moving & 1) && old.Left == ANewLocation.Right) {
      moving = Flip(moving, 4, 1);
      fixed = Flip(fixed, 1, 4);
    }
    if ((moving & 2) && ANewLocation.Bottom > old.Bottom) {
      moving = Flip(moving, 2, 8);
      fixed = Flip(fixed, 8, 2);
    } else if (!(moving & 2) && ANewLocation.Top < old.Top) {
      moving = Flip(moving, 8, 2);
      fixed = Flip(fixed, 2, 8);
    }
  }
  T2DDrawObjectItem::DoSetLocation(ANewLocation);
}

void T2DStraightItem::DoPaint(TBitmap32& ABuffer) const {
  const QPolygonF line{StartPos(), EndPos()};
  MiterPolylineFS(ABuffer, line, false, Thickness(), sketra::drawing::ColorTextToColor32(PenColor()),
                  TPolyFillMode::Alternate);
}

void T2DStraightItem::DrawGrip(TBitmap32& ABuffer) const {
  for (const QPointF& c : {StartPos(), EndPos()}) {
    PolygonFS(ABuffer, Circle(c.x(), c.y(), 5, 50), sketra::drawing::FocusColor32, TPolyFillMode::Alternate);
  }
}
