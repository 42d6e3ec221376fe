#pragma once

#include <QPointF>
#include <memory>

#include "drawing/T2DDrawObjectItem.h"
#include "platform/raster/TAffineTransformation.h"

// A vector item that rotates about the centre of its view rectangle.
class T2DAffineItem : public T2DDrawObjectItem {
  SKETRA_MAPPED_CLASS(T2DAffineItem)

 public:
  explicit T2DAffineItem(TLayerCollection* ALayerCollection = nullptr);

  qint32 Angle() const { return FAngle; }
  void SetAngle(qint32 AValue);
  // The rotation about the centre of the current view rectangle. It is rebuilt on every use, so a
  // scroll or zoom of the view never leaves a stale centre behind.
  const TAffineTransformation& Transformation() const;
  // Rebuilds the rotation from Angle and the current view rectangle (the draw panel calls it after a
  // zoom change).
  void SetTransformation();

  // The rotated test: the base test on the point mapped back through the rotation, or the zone round
  // the top-right corner where the selection frame puts its rotation handle.
  bool HitTest(int X, int Y) const override;
  bool CanClickEvent(int X, int Y, QString& AHint) override;

 protected:
  void DoSetLocation(const TFloatRect& ANewLocation) override;
  // The point mapped through the inverse rotation, rounded.
  QPoint UnrotatedPoint(int X, int Y) const;
  bool AffineHitTest(int X, int Y) const;
  // The affine test, except well inside the rectangle (shrunk by 20), so a click there reaches what
  // lies beneath.
  bool OutlineBandHitTest(int X, int Y) const;

 private:
  qint32 FAngle = 0;
  mutable TAffineTransformation FTransformation;
};
