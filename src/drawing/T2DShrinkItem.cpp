#include "drawing/T2DShrinkItem.h"

#include "drawing/MinModeGeometry.h"

T2DShrinkItem::T2DShrinkItem(TLayerCollection* ALayerCollection) : T2DDrawObjectItem(ALayerCollection) {}

const TClassInfo& T2DShrinkItem::StaticClassInfo() {
  using C = T2DShrinkItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DDrawObjectItem>({
      MapProperty("IsMinMode", &C::IsMinMode, &C::SetIsMinMode),
      MapProperty("Width", &C::Width, &C::SetWidth),
      MapProperty("Height", &C::Height, &C::SetHeight),
  });
  return info;
}

void T2DShrinkItem::SetIsMinMode(bool AValue) {
  if (AValue == FIsMinMode) return;
  FIsMinMode = AValue;
  UpdateLocation();
  UpdateState();
  RequestRepaint();
}

void T2DShrinkItem::UpdateLocation() {
  SetLocation(sketra::drawing::MinModeLocation(
      Location(), FIsMinMode, static_cast<float>(FMinPicture.Width()),
      static_cast<float>(FMinPicture.Height()), ContextScale(), FWidth, FHeight));
}

void T2DShrinkItem::UpdateState() {
  if (sketra::drawing::LoadItemIcon(ClassName(), FIsMinMode ? MinPicFile : MinBtnFile, FMinPicture)) {
    RequestRepaint();
  }
}

void T2DShrinkItem::DrawMinButton(TBitmap32& ABuffer) const {
  if (FIsMinMode || FMinPicture.Empty()) return;
  const TFloatRect r = ViewRect();
  ABuffer.Draw(RoundEven(r.Left - FMinPicture.Width()), RoundEven(r.Top - FMinPicture.Height() / 2.0),
               FMinPicture);
}

bool T2DShrinkItem::HitTest(int X, int Y) const {
  const TFloatRect r = ViewRect();
  if (FIsMinMode) return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
  if (T2DDrawObjectItem::HitTest(X, Y)) return true;
  const int w = FMinPicture.Width(), h = FMinPicture.Height();
  return X >= r.Left - w && X < r.Left && Y >= r.Top - h / 2.0 && Y < r.Top + h / 2.0;
}

void T2DShrinkItem::DoPaint(TBitmap32& ABuffer) const {
  if (FIsMinMode) {
    if (!FMinPicture.Empty()) {
      const TFloatRect r = ViewRect();
      ABuffer.Draw(RoundEven(r.Left), RoundEven(r.Top), FMinPicture);
    }
    return;
  }
  DrawExpanded(ABuffer);
  // The collapse button is for the editor; a reader has nothing to press.
  if (!CanEdit && !InReaderView()) DrawMinButton(ABuffer);
}

void T2DShrinkItem::ExecMouseClick(int X, int Y) {
  const TFloatRect r = ViewRect();
  TRect target;
  if (FIsMinMode) {
    target = RoundRect(r);
  } else {
    const int w = FMinPicture.Width(), h = FMinPicture.Height();
    target = {RoundEven(r.Left - w), RoundEven(r.Top - h / 2.0), RoundEven(r.Left),
              RoundEven(r.Top + h / 2.0)};
  }
  if (!target.Contains(X, Y)) return;
  SetIsMinMode(!FIsMinMode);
  if (OnChangeEvent) OnChangeEvent(this);
}

void T2DShrinkItem::DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (IsMouseDown && IsClick) ExecMouseClick(X, Y);
  T2DDrawObjectItem::DoMouseUp(Sender, Button, Shift, X, Y);
}
