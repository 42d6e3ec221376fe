#include "canvas/TViewCompositor.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "canvas/TViewGeometry.h"
#include "platform/layers/TCustomLayer.h"

namespace {
bool SameMapping(const TViewMapping& A, const TViewMapping& B) {
  return A.ScaleX == B.ScaleX && A.ScaleY == B.ScaleY && A.OffsetX == B.OffsetX && A.OffsetY == B.OffsetY;
}
}  // namespace

void TViewCompositor::InvalidatePicture() {
  FBackgroundDirty = true;
  InvalidateLayers();
}

void TViewCompositor::InvalidateLayers() {
  FUnderDirty = true;
  InvalidateCurrentSheet();
}

void TViewCompositor::InvalidateLayer(int AIndex) {
  if (AIndex < 0 || AIndex < FUnderCount) FUnderDirty = true;
  InvalidateCurrentSheet();
}

void TViewCompositor::InvalidateCurrentSheet() {
  FSceneDirty = true;
}

void TViewCompositor::PaintBackground(TBitmap32& ABuffer, const TViewContent& AContent) {
  const TViewGeometry& geometry = AContent.Geometry;
  const TViewMapping& mapping = AContent.Layers.Mapping();
  const int width = geometry.ViewWidth();
  const int height = geometry.ViewHeight();
  if (FBackgroundDirty || FBackground.Width() != width || FBackground.Height() != height ||
      !SameMapping(mapping, FBackgroundMapping)) {
    FBackground.SetSize(width, height);
    FBackground.Clear(0xFFFFFFFFu);
    const TBitmap32& picture = AContent.Picture;
    if (!picture.Empty()) {
      const TFloatRect r = geometry.PictureViewRect();
      const bool unscaled = mapping.ScaleX == 1.0 && mapping.ScaleY == 1.0 && r.Left == std::floor(r.Left) &&
                            r.Top == std::floor(r.Top);
      if (unscaled)
        FBackground.Draw(static_cast<int>(r.Left), static_cast<int>(r.Top), picture);
      else
        FBackground.StretchDraw(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)), picture);
    }
    FBackgroundMapping = mapping;
    FBackgroundDirty = false;
  }
  ABuffer.Image() = FBackground.Image();
}

void TViewCompositor::Paint(TBitmap32& ABuffer, const TViewContent& AContent, const TViewFront& AFront) {
  const TLayerCollection& collection = AContent.Layers;
  const TViewMapping& mapping = collection.Mapping();
  const int width = AContent.Geometry.ViewWidth();
  const int height = AContent.Geometry.ViewHeight();
  if (FSceneDirty || FScene.Width() != width || FScene.Height() != height ||
      !SameMapping(mapping, FSceneMapping)) {
    // A copy: painting must not be disturbed by a layer that reorders the stack.
    std::vector<TCustomLayer*> layers;
    layers.reserve(static_cast<size_t>(collection.Count()));
    for (int i = 0; i < collection.Count(); ++i) layers.push_back(collection.Items(i));
    const TCustomLayer* wash = AContent.CurrentWash;
    const int split = wash != nullptr ? std::max(0, wash->Index()) : 0;
    if (FUnderDirty || split != FUnderCount || FUnder.Width() != width || FUnder.Height() != height ||
        !SameMapping(mapping, FUnderMapping) ||
        !std::equal(FUnderLayers.begin(), FUnderLayers.end(), layers.begin(), layers.begin() + split)) {
      PaintBackground(FUnder, AContent);
      for (int i = 0; i < split; ++i)
        if (layers[static_cast<size_t>(i)]->Visible()) layers[static_cast<size_t>(i)]->Paint(FUnder);
      FUnderLayers.assign(layers.begin(), layers.begin() + split);
      FUnderCount = split;
      FUnderMapping = mapping;
      FUnderDirty = false;
      ++FUnderCompositeCount;
    }
    FScene.Image() = FUnder.Image();
    for (size_t i = static_cast<size_t>(split); i < layers.size(); ++i)
      if (layers[i]->Visible()) layers[i]->Paint(FScene);
    FSceneMapping = mapping;
    FSceneDirty = false;
    ++FCompositeCount;
  }
  // Shares the pixels until the front drawing writes, which then copies them once.
  ABuffer.Image() = FScene.Image();
  PaintFront(ABuffer, AFront, AContent.Geometry);
}

void TViewCompositor::PaintFront(TBitmap32& ABuffer, const TViewFront& AFront,
                                 const TViewGeometry& AGeometry) {
  if (AFront.Inited) {
    const int cx = static_cast<int>(std::lround(AFront.MouseCenter.X));
    const int cy = static_cast<int>(std::lround(AFront.MouseCenter.Y));
    if (AFront.DrawStyte == DS_Eraser) {
      // The circle inverts what lies under it, so it shows on any colour.
      const int r = static_cast<int>(std::lround(AFront.EraserRadius * AGeometry.Scale()));
      std::vector<QPoint> ring;
      for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
          const double d = std::hypot(x - cx, y - cy);
          if (std::fabs(d - r) < 0.5) ring.emplace_back(x, y);
        }
      }
      for (const QPoint& p : ring) {
        if (!ABuffer.BoundsRect().contains(p)) continue;
        const TColor32 c = ABuffer.Pixel(p.x(), p.y());
        ABuffer.SetPixel(p.x(), p.y(), (c & 0xFF000000u) | (~c & 0x00FFFFFFu));
      }
    } else if ((AFront.DrawStyte == DS_ColorText || AFront.DrawStyte == DS_Audio) && AFront.MouseEnter &&
               AFront.MousePicture != nullptr && !AFront.MousePicture->Empty()) {
      ABuffer.Draw(cx + 12, cy - 10, *AFront.MousePicture);
    }
  }
  DrawProjectString(ABuffer, AFront.ProjectString, AGeometry.HScrollVisible());
}

void TViewCompositor::DrawProjectString(TBitmap32& ABuffer, const QString& AText, bool AHorzScrollBar) {
  if (AText.isEmpty() || ABuffer.Empty()) return;
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(static_cast<int>(std::lround(9 * 96.0 / 72.0)));
  const int right = ABuffer.Width() - 4 - (AHorzScrollBar ? 11 : 0);
  const int bottom = ABuffer.Height() - 4;
  const QRect area(0, 0, right, bottom);
  QPainter painter(&ABuffer.Image());
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 128));
  painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, AText);
  painter.setPen(QColor(0, 0, 0));
  painter.drawText(area.translated(1, 1), Qt::AlignRight | Qt::AlignBottom, AText);
}
