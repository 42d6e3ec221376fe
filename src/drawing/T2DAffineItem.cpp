#include "drawing/T2DAffineItem.h"

T2DAffineItem::T2DAffineItem(TLayerCollection* ALayerCollection) : T2DDrawObjectItem(ALayerCollection) {}

const TClassInfo& T2DAffineItem::StaticClassInfo() {
  using C = T2DAffineItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DDrawObjectItem>({
      MapProperty("Angle", &C::Angle, &C::SetAngle),
  });
  return info;
}

void T2DAffineItem::SetAngle(qint32 AValue) {
  if (AValue == FAngle) return;
  FAngle = AValue;
  SetTransformation();
  RequestRepaint();
}

void T2DAffineItem::SetTransformation() {
  Transformation();
}

const TAffineTransformation& T2DAffineItem::Transformation() const {
  FTransformation.Clear();
  if (FAngle != 0) {
    const TFloatRect r = ViewRect();
    FTransformation.Rotate(r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0, FAngle);
  }
  return FTransformation;
}

void T2DAffineItem::DoSetLocation(const TFloatRect& ANewLocation) {
  T2DDrawObjectItem::DoSetLocation(ANewLocation);
  SetTransformation();
}

QPoint T2DAffineItem::UnrotatedPoint(int X, int Y) const {
  const QPointF p = Transformation().ReverseTransform(QPointF(X, Y));
  return QPoint(RoundEven(p.x()), RoundEven(p.y()));
}

bool T2DAffineItem::AffineHitTest(int X, int Y) const {
  const QPoint p = UnrotatedPoint(X, Y);
  if (T2DDrawObjectItem::HitTest(p.x(), p.y())) return true;
  const TFloatRect r = ViewRect();
  const int x = p.x(), y = p.y();
  return (x >= r.Right && x < r.Right + 20 && y >= r.Top - 20 && y < r.Top + 20) ||
         (x >= r.Right - 20 && x < r.Right + 20 && y >= r.Top - 20 && y < r.Top);
}

bool T2DAffineItem::HitTest(int X, int Y) const {
  return AffineHitTest(X, Y);
}

bool T2DAffineItem::CanClickEvent(int, int, QString&) {
  return false;
}

bool T2DAffineItem::OutlineBandHitTest(int X, int Y) const {
  if (!AffineHitTest(X, Y)) return false;
  const QPoint p = UnrotatedPoint(X, Y);
  const TFloatRect r = ViewRect();
  return !(p.x() >= r.Left + 20 && p.x() < r.Right - 20 && p.y() >= r.Top + 20 && p.y() < r.Bottom - 20);
}
