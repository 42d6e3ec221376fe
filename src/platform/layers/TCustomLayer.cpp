#include "platform/layers/TCustomLayer.h"

#include "platform/core/UiThread.h"
#include "platform/layers/TLayerCollection.h"

TCustomLayer::TCustomLayer(TLayerCollection* ALayerCollection) {
  SetLayerCollection(ALayerCollection);
}

TCustomLayer::~TCustomLayer() {
  SetLayerCollection(nullptr);
}

void TCustomLayer::SetLayerCollection(TLayerCollection* ACollection) {
  if (ACollection == FLayerCollection) return;
  if (FLayerCollection != nullptr) FLayerCollection->Remove(this);
  FLayerCollection = ACollection;
  if (FLayerCollection != nullptr) FLayerCollection->Insert(this);
}

int TCustomLayer::Index() const {
  return FLayerCollection ? FLayerCollection->IndexOf(this) : -1;
}

void TCustomLayer::BringToFront() {
  if (FLayerCollection) FLayerCollection->Move(this, FLayerCollection->Count() - 1);
  Changed();
}

void TCustomLayer::SendToBack() {
  if (FLayerCollection) FLayerCollection->Move(this, 0);
  Changed();
}

void TCustomLayer::SetIndex(int AIndex) {
  if (FLayerCollection == nullptr || AIndex == Index()) return;
  FLayerCollection->Move(this, AIndex);
  Changed();
}

void TCustomLayer::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  FVisible = AValue;
  Changed();
}

bool TCustomLayer::HitTest(int, int) const {
  return false;
}

void TCustomLayer::Paint(TBitmap32&) const {}

bool TCustomLayer::SolidFill(QRect&, TColor32&) const {
  return false;
}

void TCustomLayer::Changed() {
  // A collection with listeners is shown by a view: its repaint bookkeeping is the UI thread's.
  if (FLayerCollection && (FLayerCollection->OnLayerChange || FLayerCollection->OnChange))
    sketra::AssertUiThread("a repaint request of a shown layer");
  if (FLayerCollection && FLayerCollection->OnLayerChange) FLayerCollection->OnLayerChange(this);
  if (FLayerCollection && FLayerCollection->OnChange) FLayerCollection->OnChange();
}

void TCustomLayer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomLayer::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TCustomLayer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TCustomLayer::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
