#include "drawing/T2DDrawObject.h"

#include <algorithm>

#include "drawing/PenColorText.h"
#include "drawing/T2DLayerBase.h"
#include "platform/raster/Polygons.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TFloatRect.h"

using namespace sketra::raster;
using namespace sketra::drawing;

T2DDrawObject::T2DDrawObject(T2DLayerBase* AOwner)
    : FPenColor(QStringLiteral("4294901760")), FOwner(AOwner) {}

const TClassInfo& T2DDrawObject::StaticClassInfo() {
  using C = T2DDrawObject;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("UpdateTime", &C::UpdateTime, &C::SetUpdateTime),
      MapProperty("Thickness", &C::Thickness, &C::SetThickness),
      MapProperty("StartX", &C::GetStartX, &C::SetStartX),
      MapProperty("StartY", &C::GetStartY, &C::SetStartY),
      MapProperty("EndX", &C::GetEndX, &C::SetEndX),
      MapProperty("EndY", &C::GetEndY, &C::SetEndY),
      MapProperty("PenColor", &C::PenColor, &C::SetPenColor),
  });
  return info;
}

float T2DDrawObject::OwnerScale() const {
  return FOwner ? FOwner->GetScale() : 1.0f;
}

qint32 T2DDrawObject::GetStartX() const {
  return IsSaveState ? RoundEven(origStartX) : FStartX;
}
qint32 T2DDrawObject::GetStartY() const {
  return IsSaveState ? RoundEven(origStartY) : FStartY;
}
qint32 T2DDrawObject::GetEndX() const {
  return IsSaveState ? RoundEven(origEndX) : FEndX;
}
qint32 T2DDrawObject::GetEndY() const {
  return IsSaveState ? RoundEven(origEndY) : FEndY;
}

void T2DDrawObject::StartDraw(int X, int Y) {
  FStartX = X;
  FStartY = Y;
  origStartX = X / OwnerScale();
  origStartY = Y / OwnerScale();
}

void T2DDrawObject::DoDraw(int X, int Y) {
  FEndX = X;
  FEndY = Y;
  origEndX = X / OwnerScale();
  origEndY = Y / OwnerScale();
}

void T2DDrawObject::EndDraw(int X, int Y) {
  T2DDrawObject::DoDraw(X, Y);
}

void T2DDrawObject::MouseClick(int, int) {}

namespace {
bool InHalfOpen(int x, int y, int l, int t, int r, int b) {
  return x >= l && x < r && y >= t && y < b;
}
}  // namespace

bool T2DDrawObject::MouseSelect(int X, int Y) const {
  const int l = std::min(GetStartX(), GetEndX()), t = std::min(GetStartY(), GetEndY());
  const int r = std::max(GetStartX(), GetEndX()), b = std::max(GetStartY(), GetEndY());
  return InHalfOpen(X, Y, l - 4, t - 4, r + 4, b + 4) || InHalfOpen(X, Y, l - 5, t - 5, l + 5, t + 5) ||
         InHalfOpen(X, Y, r - 5, b - 5, r + 5, b + 5);
}

void T2DDrawObject::MouseDrag(int OffsetX, int OffsetY) {
  SetStartX(GetStartX() + OffsetX);
  SetStartY(GetStartY() + OffsetY);
  SetEndX(GetEndX() + OffsetX);
  SetEndY(GetEndY() + OffsetY);
  const float s = OwnerScale();
  origStartX = FStartX / s;
  origStartY = FStartY / s;
  origEndX = FEndX / s;
  origEndY = FEndY / s;
}

T2DSizeGrip T2DDrawObject::MouseInSizeGrip(int X, int Y) const {
  const int l = std::min(GetStartX(), GetEndX()), t = std::min(GetStartY(), GetEndY());
  const int r = std::max(GetStartX(), GetEndX()), b = std::max(GetStartY(), GetEndY());
  if (InHalfOpen(X, Y, l - 5, t - 5, l + 5, t + 5)) return sgStart;
  if (InHalfOpen(X, Y, r - 5, b - 5, r + 5, b + 5)) return sgEnd;
  return sgNone;
}

void T2DDrawObject::MouseChageSize(T2DSizeGrip ASizeGrip, int OffsetX, int OffsetY) {
  if (ASizeGrip == sgStart) {
    FStartX += OffsetX;
    FStartY += OffsetY;
  } else if (ASizeGrip == sgEnd) {
    FEndX += OffsetX;
    FEndY += OffsetY;
  }
}

void T2DDrawObject::SetCurPenStyte() {
  if (FOwner == nullptr) return;
  FThickness = LineWidthTableValue(FOwner->PenStyte()->PenThickness());
  FPenColor = Color32ToColorText(TColorToColor32(PenColorTableValue(FOwner->PenStyte()->PenColor())));
}

void T2DDrawObject::DrawSizeGrip(TBitmap32& ABuffer, int X, int Y) const {
  PolygonFS(ABuffer, Circle(X, Y, 5, 50), FocusColor32, TPolyFillMode::Alternate);
}

void T2DDrawObject::DrawSizeGrip(TBitmap32& ABuffer) const {
  DrawSizeGrip(ABuffer, std::max(GetStartX(), GetEndX()), std::max(GetStartY(), GetEndY()));
}

void T2DDrawObject::DrawFocusRect(TBitmap32& ABuffer) const {
  const double l = std::min(GetStartX(), GetEndX()) - 4, t = std::min(GetStartY(), GetEndY()) - 4;
  const double r = std::max(GetStartX(), GetEndX()) + 4, b = std::max(GetStartY(), GetEndY()) + 4;
  const QPolygonF frame{QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)};
  MiterPolylineFS(ABuffer, frame, true, 2, FocusColor32, TPolyFillMode::Alternate);
}

void T2DDrawObject::UpdateScale() {
  const float s = OwnerScale();
  FStartX = RoundEven(s * origStartX);
  FEndX = RoundEven(s * origEndX);
  FStartY = RoundEven(s * origStartY);
  FEndY = RoundEven(s * origEndY);
}
