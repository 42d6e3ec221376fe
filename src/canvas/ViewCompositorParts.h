#pragma once

// What the view compositor's files share: painting into part of an image, and a moved mapping.
#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace sketra::view {

// A bitmap over one rectangle of another one's pixels: painting into it paints into that part.
inline TBitmap32 PartOf(QImage& AImage, const QRect& AArea) {
  TBitmap32 part;
  part.Image() = QImage(AImage.bits() + AArea.y() * AImage.bytesPerLine() + AArea.x() * 4, AArea.width(),
                        AArea.height(), AImage.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
  return part;
}

// Puts the collection's mapping back however the painting ends.
class TMappingGuard {
 public:
  TMappingGuard(TLayerCollection& ALayers, const QPoint& AOrigin)
      : FLayers(ALayers), FMapping(ALayers.Mapping()) {
    TViewMapping moved = FMapping;
    moved.OffsetX -= AOrigin.x();
    moved.OffsetY -= AOrigin.y();
    FLayers.SetMapping(moved);
  }
  ~TMappingGuard() { FLayers.SetMapping(FMapping); }
  TMappingGuard(const TMappingGuard&) = delete;
  TMappingGuard& operator=(const TMappingGuard&) = delete;

 private:
  TLayerCollection& FLayers;
  TViewMapping FMapping;
};

}  // namespace sketra::view
