#include "drawing/T2DAffineLineItem.h"

#include <algorithm>

#include "drawing/PenColorText.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/Polygons.h"

using namespace sketra::raster;

T2DAffineLineItem::T2DAffineLineItem(TLayerCollection* ALayerCollection)
    : T2DAffineItem(ALayerCollection), FPointList(std::make_unique<TLinePointList>()) {}

const TClassInfo& T2DAffineLineItem::StaticClassInfo() {
  using C = T2DAffineLineItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DAffineItem>({
      MapProperty("PointList", &C::PointList, &C::SetPointList),
      MapProperty("OffsetX", &C::OffsetX, &C::SetOffsetX),
      MapProperty("OffsetY", &C::OffsetY, &C::SetOffsetY),
      MapProperty("BaseWidth", &C::BaseWidth, &C::SetBaseWidth),
      MapProperty("BaseHeight", &C::BaseHeight, &C::SetBaseHeight),
  });
  return info;
}

void T2DAffineLineItem::SetPointList(TLinePointList* AValue) {
  if (AValue != FPointList.get()) delete AValue;
}

QPointF T2DAffineLineItem::ViewToBitmap(int X, int Y) const {
  if (!Scaled() || LayerCollection() == nullptr) return QPointF(X, Y);
  return LayerCollection()->ViewToBitmap(QPointF(X, Y));
}

void T2DAffineLineItem::DoMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) {
  T2DAffineItem::DoMouseDown(Sender, Button, Shift, X, Y);
  if (FInited) return;
  const QPointF b = ViewToBitmap(X, Y);
  const int bx = RoundEven(b.x()), by = RoundEven(b.y());
  if (FPointList->Count() > 0) {
    const TLinePoint* last = FPointList->GetItem(FPointList->Count() - 1);
    if (RoundEven(last->X()) == bx && RoundEven(last->Y()) == by) return;
  }
  FPointList->Add(std::make_unique<TLinePoint>(static_cast<float>(bx), static_cast<float>(by)));
  FDrawRect = Location();
}

void T2DAffineLineItem::DoMouseMove(TCustomLayer* Sender, TShiftState Shift, int X, int Y) {
  T2DAffineItem::DoMouseMove(Sender, Shift, X, Y);
  if (FInited || !IsMouseDown) return;
  const QPointF b = ViewToBitmap(X, Y);
  const float x = static_cast<float>(b.x()), y = static_cast<float>(b.y());
  FPointList->Add(std::make_unique<TLinePoint>(x, y));
  FDrawRect.Left = std::min(FDrawRect.Left, x - 5);
  FDrawRect.Top = std::min(FDrawRect.Top, y - 5);
  FDrawRect.Right = std::max(FDrawRect.Right, x + 5);
  FDrawRect.Bottom = std::max(FDrawRect.Bottom, y + 5);
  SetLocation(FDrawRect);
}

void T2DAffineLineItem::DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y) {
  T2DAffineItem::DoMouseUp(Sender, Button, Shift, X, Y);
  if (!FInited) FinishDraw();
}

void T2DAffineLineItem::FinishDraw() {
  FInited = true;
  FBaseWidth = RoundEven(Location().Width());
  FBaseHeight = RoundEven(Location().Height());
}

void T2DAffineLineItem::UpdateorigValue() {
  T2DAffineItem::UpdateorigValue();
  FInited = true;
}

void T2DAffineLineItem::DoSetLocation(const TFloatRect& ANewLocation) {
  if (FInited) {
    FOffset.X += ANewLocation.Left - Location().Left;
    FOffset.Y += ANewLocation.Top - Location().Top;
  }
  T2DAffineItem::DoSetLocation(ANewLocation);
}

void T2DAffineLineItem::DoPaint(TBitmap32& ABuffer) const {
  if (FPointList->Count() == 0) return;
  const TFloatRect loc = Location();
  QPolygonF local;
  local.reserve(FPointList->Count());
  for (const TLinePoint* p : *FPointList) {
    local.append(QPointF(p->X() - loc.Left + FOffset.X, p->Y() - loc.Top + FOffset.Y));
  }
  double sx = 1, sy = 1;
  if (FInited) {
    sx = FBaseWidth != 0 ? loc.Width() / static_cast<double>(FBaseWidth) : 1.0;
    sy = FBaseHeight != 0 ? loc.Height() / static_cast<double>(FBaseHeight) : 1.0;
  }
  const TFloatRect v = ViewRect();
  FDrawTransformation.Clear();
  FDrawTransformation.Scale(ViewScaleX() * sx, ViewScaleY() * sy);
  if (Angle() != 0) FDrawTransformation.Rotate(v.Width() / 2.0, v.Height() / 2.0, Angle());
  FDrawTransformation.Translate(v.Left, v.Top);
  MiterPolylineFS(ABuffer, local, false, Thickness(), sketra::drawing::ColorTextToColor32(PenColor()),
                  TPolyFillMode::Winding, &FDrawTransformation);
}
