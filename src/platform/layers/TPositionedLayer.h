#pragma once

#include "platform/layers/TCustomLayer.h"
#include "platform/raster/TFloatRect.h"

// A layer at a float rectangle in bitmap coordinates; when Scaled the view maps it through its zoom and
// scroll, otherwise it is already in view coordinates.
class TPositionedLayer : public TCustomLayer {
 public:
  explicit TPositionedLayer(TLayerCollection* ALayerCollection = nullptr) : TCustomLayer(ALayerCollection) {}

  const TFloatRect& Location() const { return FLocation; }
  // Runs DoSetLocation, which stores the rectangle; subclasses act before or after storing.
  void SetLocation(const TFloatRect& AValue);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool AValue);

  // The location in view coordinates; a layer that keeps its pixel size at every zoom maps less.
  virtual TFloatRect GetAdjustedLocation() const;
  // View horizontal and vertical scale (1 without a collection or when not Scaled).
  double ViewScaleX() const;
  double ViewScaleY() const;

  // Inside the view rectangle, half-open.
  bool HitTest(int X, int Y) const override;

 protected:
  virtual void DoSetLocation(const TFloatRect& ANewLocation);

 private:
  TFloatRect FLocation;
  bool FScaled = false;
};
