#pragma once

// What the view compositor's files share: painting into part of an image, copying pixels between
// images, and a moved mapping.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstring>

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

// ASource's pixels in ARect copied to ATarget with ARect's top left at AAt (both of the same format),
// row by row: a painter would hand a large copy to Qt's thread pool and wait for it.
inline void CopyPixels(QImage& ATarget, const QPoint& AAt, const QImage& ASource, const QRect& ARect) {
  if (ATarget.format() != ASource.format() || ASource.depth() != 32) {
    QPainter p(&ATarget);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(AAt, ASource, ARect);
    return;
  }
  const QPoint shift = AAt - ARect.topLeft();
  const QRect r = ARect & ASource.rect() & ATarget.rect().translated(-shift);
  if (r.isEmpty()) return;
  const auto bytes = static_cast<size_t>(r.width()) * 4;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(ATarget.scanLine(y + shift.y()) + static_cast<qsizetype>(r.left() + shift.x()) * 4,
                ASource.constScanLine(y) + static_cast<qsizetype>(r.left()) * 4, bytes);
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
