#include "platform/layers/TPositionedLayer.h"

#include "platform/layers/TLayerCollection.h"

void TPositionedLayer::SetLocation(const TFloatRect& AValue) {
  DoSetLocation(AValue);
  Changed();
}

void TPositionedLayer::DoSetLocation(const TFloatRect& ANewLocation) {
  FLocation = ANewLocation;
}

void TPositionedLayer::SetScaled(bool AValue) {
  if (AValue == FScaled) return;
  FScaled = AValue;
  Changed();
}

TFloatRect TPositionedLayer::GetAdjustedLocation() const {
  if (!FScaled || LayerCollection() == nullptr) return FLocation;
  return LayerCollection()->BitmapToView(FLocation);
}

double TPositionedLayer::ViewScaleX() const {
  return FScaled && LayerCollection() ? LayerCollection()->Mapping().ScaleX : 1.0;
}

double TPositionedLayer::ViewScaleY() const {
  return FScaled && LayerCollection() ? LayerCollection()->Mapping().ScaleY : 1.0;
}

bool TPositionedLayer::HitTest(int X, int Y) const {
  const TFloatRect r = GetAdjustedLocation();
  return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
}
