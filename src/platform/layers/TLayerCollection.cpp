#include "platform/layers/TLayerCollection.h"

#include <algorithm>

#include "platform/core/UiThread.h"
#include "platform/layers/TCustomLayer.h"

TLayerCollection::~TLayerCollection() {
  // The layers outlive their collection only as detached layers.
  for (TCustomLayer* l : FItems) l->FLayerCollection = nullptr;
}

int TLayerCollection::IndexOf(const TCustomLayer* ALayer) const {
  // A layer just made lies on top and is often moved right away.
  if (!FItems.empty() && FItems.back() == ALayer) return Count() - 1;
  const auto it = std::find(FItems.begin(), FItems.end(), ALayer);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TLayerCollection::Insert(TCustomLayer* ALayer) {
  FItems.push_back(ALayer);
}

void TLayerCollection::Remove(TCustomLayer* ALayer) {
  std::erase(FItems, ALayer);
  if (OnLayerRemove) {
    sketra::AssertUiThread("the removal of a shown layer");
    OnLayerRemove(ALayer);
  }
  if (FMouseListener == ALayer) {
    FMouseListener = nullptr;
    FButtonsDown = 0;
  }
}

void TLayerCollection::Move(TCustomLayer* ALayer, int ANewIndex) {
  const int old = IndexOf(ALayer);
  if (old < 0) return;
  FItems.erase(FItems.begin() + old);
  ANewIndex = std::clamp(ANewIndex, 0, Count());
  FItems.insert(FItems.begin() + ANewIndex, ALayer);
}

void TLayerCollection::SetViewport(int AViewWidth, int AViewHeight, int ABitmapWidth, int ABitmapHeight,
                                   double AScale, double AScrollX, double AScrollY) {
  TViewMapping m;
  m.ScaleX = m.ScaleY = AScale;
  const double w = ABitmapWidth * AScale;
  const double h = ABitmapHeight * AScale;
  m.OffsetX = w < AViewWidth ? (AViewWidth - w) / 2 : -AScrollX;
  m.OffsetY = h < AViewHeight ? (AViewHeight - h) / 2 : -AScrollY;
  FMapping = m;
}

void TLayerCollection::SetMapping(const TViewMapping& AMapping) {
  FMapping = AMapping;
}

QPointF TLayerCollection::BitmapToView(const QPointF& p) const {
  return {p.x() * FMapping.ScaleX + FMapping.OffsetX, p.y() * FMapping.ScaleY + FMapping.OffsetY};
}

QPointF TLayerCollection::ViewToBitmap(const QPointF& p) const {
  return {(p.x() - FMapping.OffsetX) / FMapping.ScaleX, (p.y() - FMapping.OffsetY) / FMapping.ScaleY};
}

TFloatRect TLayerCollection::BitmapToView(const TFloatRect& r) const {
  const QPointF tl = BitmapToView(QPointF(r.Left, r.Top));
  const QPointF br = BitmapToView(QPointF(r.Right, r.Bottom));
  return {static_cast<TFloat>(tl.x()), static_cast<TFloat>(tl.y()), static_cast<TFloat>(br.x()),
          static_cast<TFloat>(br.y())};
}

void TLayerCollection::Paint(TBitmap32& ABuffer) const {
  // A copy: painting must not be disturbed by a layer that reorders the stack.
  const std::vector<TCustomLayer*> layers = FItems;
  for (const TCustomLayer* l : layers) {
    if (l->Visible()) l->Paint(ABuffer);
  }
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int X, int Y) const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    if ((*it)->Visible() && (*it)->HitTest(X, Y) && (!TakesMouse || TakesMouse(*it))) return *it;
  }
  return nullptr;
}

TCustomLayer* TLayerCollection::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomLayer* target = FMouseListener;
  if (target != nullptr && FButtonsDown == 0 && !(target->Visible() && target->HitTest(X, Y)))
    target = nullptr;
  if (target == nullptr) target = FindLayerAtPos(X, Y);
  if (target == nullptr) {
    FMouseListener = nullptr;
    FViewButtonsDown |= 1u << static_cast<unsigned>(Button);
    return nullptr;
  }
  FMouseListener = target;
  FButtonsDown |= 1u << static_cast<unsigned>(Button);
  target->MouseDown(Button, Shift, X, Y);
  return target;
}

TCustomLayer* TLayerCollection::MouseMove(TShiftState Shift, int X, int Y) {
  // A drag that began where no layer was (a pen stroke, a rubber band) belongs to the view: the layers
  // it passes over are neither asked nor told, which also spares a hit test of every item per move.
  if (FMouseListener == nullptr && FViewButtonsDown != 0) return nullptr;
  TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  if (target != nullptr) target->MouseMove(Shift, X, Y);
  return target;
}

TCustomLayer* TLayerCollection::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  FButtonsDown &= ~(1u << static_cast<unsigned>(Button));
  FViewButtonsDown &= ~(1u << static_cast<unsigned>(Button));
  if (FButtonsDown == 0) FMouseListener = nullptr;
  if (target != nullptr) target->MouseUp(Button, Shift, X, Y);
  return target;
}

void TLayerCollection::ReleaseMouseCapture() {
  FMouseListener = nullptr;
  FButtonsDown = 0;
  FViewButtonsDown = 0;
}

TCustomLayer* TLayerCollection::DblClick(int X, int Y) {
  TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y);
  if (target != nullptr) target->DblClick();
  return target;
}
