#include "canvas/TViewCompositor.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TViewGeometry.h"
#include "canvas/ViewCompositorParts.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextFrameBaseItem.h"
#include "drawing/T2DTextItem.h"
#include "platform/layers/TBitmapLayer.h"
#include "platform/layers/TCustomLayer.h"
#include "platform/raster/BlendRows.h"
#include "sheets/TInkLayer.h"

using sketra::view::PartOf;
using sketra::view::TMappingGuard;

namespace {

// Beyond its rectangle an item draws its line's thickness and a little more (arrow heads, cloud
// bulges, grips); the frame its handles and the rotation picture.
constexpr double kItemMargin = 24;
constexpr int kFrameMargin = 48;
constexpr double kAudioCounterWidth = 260;

bool IsWhole(double AValue) {
  return AValue == std::floor(AValue);
}

QRectF ToQRectF(const TFloatRect& r) {
  return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
}

// Moves the pixels of AImage by (ADX, ADY); what comes into view keeps its old pixels.
void ShiftImage(QImage& AImage, int ADX, int ADY) {
  const int w = AImage.width();
  const int h = AImage.height();
  if (std::abs(ADX) >= w || std::abs(ADY) >= h || (ADX == 0 && ADY == 0)) return;
  uchar* bits = AImage.bits();
  const qsizetype bpl = AImage.bytesPerLine();
  const int width = w - std::abs(ADX);
  const int from = ADX >= 0 ? 0 : -ADX;
  const int to = ADX >= 0 ? ADX : 0;
  auto row = [&](int y) {
    std::memmove(bits + y * bpl + to * 4, bits + (y - ADY) * bpl + from * 4, static_cast<size_t>(width) * 4);
  };
  if (ADY > 0) {
    for (int y = h - 1; y >= ADY; --y) row(y);
  } else {
    for (int y = 0; y < h + ADY; ++y) row(y);
  }
}

QRect ItemBounds(const T2DDrawObjectItem* AItem) {
  QRectF r = ToQRectF(AItem->GetAdjustedLocation());
  if (const auto* affine = dynamic_cast<const T2DAffineItem*>(AItem);
      affine != nullptr && affine->Angle() != 0) {
    // Turned about its middle: the circle through its corners holds it at any angle.
    const double radius = std::hypot(r.width(), r.height()) / 2;
    r = QRectF(r.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
  }
  const double margin = kItemMargin + std::abs(AItem->Thickness()) * std::max(1.0, AItem->ViewScaleX()) * 2;
  double mx = margin, my = margin, right = 0;
  // A callout's frame stands out of the note by a fifth of its size each way, and its tail further.
  if (dynamic_cast<const T2DTextFrameBaseItem*>(AItem) != nullptr) {
    mx += r.width() / 2;
    my += r.height() / 2;
  }
  // A voice note writes its counter to the right of its button, past its own box.
  if (dynamic_cast<const T2DAudioItem*>(AItem) != nullptr) right = kAudioCounterWidth;
  return r.adjusted(-mx, -my, mx + right, my).toAlignedRect();
}

}  // namespace

QRect TViewCompositor::PaintBounds(const TCustomLayer* ALayer, const QRect& AView) {
  if (const auto* item = dynamic_cast<const T2DDrawObjectItem*>(ALayer)) return ItemBounds(item);
  if (const auto* frame = dynamic_cast<const TRubberbandLayerEx*>(ALayer)) {
    const T2DDrawObjectItem* child = frame->ChildLayer();
    if (child == nullptr) return {};
    return ItemBounds(child).adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
  }
  if (const auto* ink = dynamic_cast<const TInkLayer*>(ALayer))
    return ToQRectF(ink->GetAdjustedLocation()).toAlignedRect().adjusted(-2, -2, 2, 2);
  if (const auto* bitmap = dynamic_cast<const TBitmapLayer*>(ALayer))
    return ToQRectF(bitmap->GetAdjustedLocation()).toAlignedRect().adjusted(-2, -2, 2, 2);
  return AView;
}

// ---- what changed ------------------------------------------------------------------------------

void TViewCompositor::InvalidatePicture() {
  FPictureDirty = true;
  InvalidateLayers();
}

void TViewCompositor::InvalidateLayers() {
  for (auto& [head, run] : FRuns)
    for (auto& [key, set] : run.Sets) DropSet(set);
  InvalidateStack();
}

void TViewCompositor::InvalidateStack() {
  FUnderAll = true;
  FRebuildRuns = true;
  InvalidateCurrentSheet();
}

void TViewCompositor::InvalidateRun(const TCustomLayer* AHead) {
  const auto it = FRuns.find(AHead);
  if (it != FRuns.end())
    for (auto& [key, set] : it->second.Sets) DropSet(set);
  InvalidateStack();
}

void TViewCompositor::InvalidateLayer(int AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) < FSplit) FUnderAll = true;
  InvalidateCurrentSheet();
}

void TViewCompositor::InvalidateCurrentSheet() {
  FSceneAll = true;
}

void TViewCompositor::LayerChanged(const TCustomLayer* ALayer) {
  if (ALayer != nullptr && !FReordering) FPending.insert(ALayer);
}

void TViewCompositor::LayerRemoved(const TCustomLayer* ALayer) {
  // The stack is no longer the one composed: the part it left is composed in full on the next paint.
  FPending.erase(ALayer);
  FRecords.erase(ALayer);
  // A new layer may take its address.
  FNotesValid = false;
  // Its run is built again; a new layer may take the freed address.
  if (const auto of = FRunOf.find(ALayer); of != FRunOf.end()) {
    for (auto& [key, set] : of->second.Run->Sets) DropSet(set);
    of->second.Run->Members.clear();
    of->second.Run->Shown.clear();
  }
  if (const auto head = FRuns.find(ALayer); head != FRuns.end()) {
    for (auto& [key, set] : head->second.Sets) DropSet(set);
    FRuns.erase(head);
  }
  FRunOf.clear();
  FSegments.clear();
  FRebuildRuns = true;
}

QRect TViewCompositor::RecordedBounds(const TCustomLayer* ALayer, const TViewMapping& AMapping) const {
  const auto it = FRecords.find(ALayer);
  if (it == FRecords.end()) return {};
  const QRectF& b = it->second.Bounds;
  if (b.isEmpty()) return {};
  return QRectF(b.x() * AMapping.ScaleX + AMapping.OffsetX, b.y() * AMapping.ScaleY + AMapping.OffsetY,
                b.width() * AMapping.ScaleX, b.height() * AMapping.ScaleY)
      .toAlignedRect()
      .adjusted(-1, -1, 1, 1);
}

namespace {

// Where a view rectangle lies in the picture under AMapping.
QRectF ToPicture(const QRect& AView, const TViewMapping& AMapping) {
  if (AView.isEmpty() || AMapping.ScaleX == 0 || AMapping.ScaleY == 0) return {};
  return QRectF((AView.x() - AMapping.OffsetX) / AMapping.ScaleX,
                (AView.y() - AMapping.OffsetY) / AMapping.ScaleY, AView.width() / AMapping.ScaleX,
                AView.height() / AMapping.ScaleY);
}

}  // namespace

void TViewCompositor::Record(size_t ABegin, size_t AEnd, const TViewMapping& AMapping, const QRect& AView) {
  for (size_t i = ABegin; i < AEnd; ++i) {
    const TCustomLayer* layer = FLayers[i];
    // A run member's bounds were found in this paint already, under this mapping (a member's bounds
    // do not depend on the view's rectangle).
    const auto of = FRunOf.find(layer);
    const TRun* run = of != FRunOf.end() ? of->second.Run : nullptr;
    const size_t k = of != FRunOf.end() ? of->second.Index : 0;
    const bool known = run != nullptr && run->ReachSerial == FPaintSerial &&
                       run->Reach.size() == run->Members.size() && k < run->Members.size() &&
                       run->Members[k] == layer;
    FRecords[layer] = TLayerRecord{ToPicture(known ? run->Reach[k] : PaintBounds(layer, AView), AMapping),
                                   layer->Visible()};
  }
}

// ---- composing ---------------------------------------------------------------------------------

const QImage& TViewCompositor::ScaledPicture(double AScale) {
  if (AScale >= 1.0 || FPicture.isNull()) return FPicture;
  QImage& scaled = FScaledPictures[AScale];
  if (scaled.isNull()) {
    const int w = std::max(1, static_cast<int>(std::lround(FPicture.width() * AScale)));
    const int h = std::max(1, static_cast<int>(std::lround(FPicture.height() * AScale)));
    scaled = FPicture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return scaled;
}

const QImage& TViewCompositor::PlacedPicture(const QImage& APicture, const QRectF& ATarget, QPoint& AAt) {
  AAt = QPoint(static_cast<int>(std::floor(ATarget.left())), static_cast<int>(std::floor(ATarget.top())));
  if (FPlacedPicture.isNull() || FPlacedRect != ATarget || FPlacedFrom != APicture.cacheKey()) {
    FPlacedPicture = QImage(static_cast<int>(std::ceil(ATarget.right())) - AAt.x() + 1,
                            static_cast<int>(std::ceil(ATarget.bottom())) - AAt.y() + 1,
                            QImage::Format_ARGB32_Premultiplied);
    FPlacedPicture.fill(0);
    QPainter p(&FPlacedPicture);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(ATarget.translated(-AAt), APicture);
    FPlacedRect = ATarget;
    FPlacedFrom = APicture.cacheKey();
  }
  return FPlacedPicture;
}

bool TViewCompositor::Opaque(const QImage& APicture) {
  const auto known = FOpaque.find(APicture.cacheKey());
  if (known != FOpaque.end()) return known->second;
  bool opaque = true;
  for (int y = 0; y < APicture.height() && opaque; ++y)
    opaque = sketra::raster::RowOpaque(reinterpret_cast<const quint32*>(APicture.constScanLine(y)),
                                       APicture.width());
  return FOpaque[APicture.cacheKey()] = opaque;
}

void TViewCompositor::PaintBackground(TBitmap32& ABuffer, const QRect& AArea, const TViewContent& AContent) {
  QImage& image = ABuffer.Image();
  if (FPicture.isNull() || FPicture.width() == 0 || FPicture.height() == 0) {
    image.fill(0xFFFFFFFFu);
    return;
  }
  const TFloatRect r = AContent.Geometry.PictureViewRect();
  const QRectF target = ToQRectF(r).translated(-AArea.x(), -AArea.y());
  const double scale = AContent.Layers.Mapping().ScaleX;
  const QImage& picture = ScaledPicture(scale);
  if (IsWhole(target.left()) && IsWhole(target.top()) && picture.width() == target.width() &&
      picture.height() == target.height()) {
    const QPoint at(static_cast<int>(target.left()), static_cast<int>(target.top()));
    if (picture.format() == QImage::Format_ARGB32_Premultiplied &&
        image.format() == QImage::Format_ARGB32_Premultiplied) {
      // Row by row rather than through a painter, which hands a band this large to Qt's thread pool
      // and waits for it; the same arithmetic.
      const QRect from = picture.rect() & image.rect().translated(-at);
      const bool opaque = Opaque(picture);
      if (!opaque || from.translated(at) != image.rect()) image.fill(0xFFFFFFFFu);
      if (from.isEmpty()) return;
      if (opaque) {
        sketra::view::CopyPixels(image, from.topLeft() + at, picture, from);
        return;
      }
      for (int y = from.top(); y <= from.bottom(); ++y)
        sketra::raster::BlendRow(
            reinterpret_cast<quint32*>(image.scanLine(y + at.y())) + from.left() + at.x(),
            reinterpret_cast<const quint32*>(picture.constScanLine(y)) + from.left(), from.width());
      return;
    }
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    p.drawImage(at, picture);
    return;
  }
  image.fill(0xFFFFFFFFu);
  if (!IsWhole(r.Left) || !IsWhole(r.Top)) {
    // Qt's smooth drawing at a fraction of a pixel rounds otherwise where the area cuts the picture
    // off, and a view composed in parts must show what one painted whole shows: the picture is drawn
    // whole once, on whole pixels, and laid over from there.
    QPoint at;
    const QImage& placed = PlacedPicture(picture, ToQRectF(r), at);
    at -= AArea.topLeft();
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
      QPainter p(&image);
      p.drawImage(at, placed);
      return;
    }
    const QRect from = placed.rect() & image.rect().translated(-at);
    for (int y = from.top(); y <= from.bottom(); ++y)
      sketra::raster::BlendRow(reinterpret_cast<quint32*>(image.scanLine(y + at.y())) + from.left() + at.x(),
                               reinterpret_cast<const quint32*>(placed.constScanLine(y)) + from.left(),
                               from.width());
    return;
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(target, picture);
}

void TViewCompositor::ComposeRegion(TBitmap32& ACache, bool AUnder, const QRegion& ARegion,
                                    const TViewContent& AContent, size_t ABegin, size_t AEnd,
                                    const QPoint& AOrigin) {
  QImage& image = ACache.Image();
  const QRect view = image.rect();
  // What the cache covers in view coordinates, where the layers and the tiles are placed.
  const QRect covered = view.translated(AOrigin);
  // The runs' tiles first: painting them moves the layers' mapping for a while.
  std::vector<const TSegment*> segments;
  for (const TSegment& segment : FSegments) {
    if (segment.Begin < ABegin || segment.End > AEnd) continue;
    // A hidden sheet shows nothing of its tiles.
    if (segment.Run != nullptr && std::none_of(segment.Run->Members.begin(), segment.Run->Members.end(),
                                               [](const TCustomLayer* l) { return l->Visible(); }))
      continue;
    segments.push_back(&segment);
  }
  // The current sheet's tiles are made only when most of the cache is composed (the whole view, a
  // pan's look-ahead), where the next zoom or toggle reuses them: a pen point or a drag composes a few
  // pixels that change again at once, and would pay for whole tiles.
  qint64 regionArea = 0;
  for (const QRect& rect : ARegion) regionArea += static_cast<qint64>(rect.width()) * rect.height();
  const bool currentTiles = regionArea * 2 >= static_cast<qint64>(view.width()) * view.height();
  std::vector<const TSegment*> tiled;
  for (const TSegment* segment : segments)
    if (segment->Run != nullptr && (!segment->Run->Current || currentTiles)) tiled.push_back(segment);
  EnsureAllTiles(tiled, ARegion.translated(AOrigin), AContent, covered);
  for (const TSegment* segment : segments)
    if (segment->Run != nullptr && segment->Run->Current && !currentTiles)
      UpdateReach(*segment->Run, covered);
  // Where each layer painted directly reaches, once for every rectangle of the region.
  std::vector<QRect> reach(AEnd - ABegin);
  for (const TSegment* segment : segments)
    if (segment->Run == nullptr && FLayers[segment->Begin]->Visible())
      reach[segment->Begin - ABegin] = PaintBounds(FLayers[segment->Begin], covered).translated(-AOrigin);
  const bool banded = std::any_of(segments.begin(), segments.end(), [](const TSegment* s) { return s->Run; });
  std::vector<quint32> colours;
  for (const QRect& rect : ARegion) {
    QRect whole = rect.intersected(view);
    if (whole.isEmpty()) continue;
    // About 256 KB a band, in whole tile rows: a narrow strip is one band.
    const int bandRows = kTileSize * std::max(1, (1 << 16) / std::max(1, whole.width()) / kTileSize);
    // Layers round halves to even: a part is painted from an even corner, as the whole view is, so that
    // its pixels are the ones a paint of the whole view gives (the origin is even too).
    whole.setLeft(whole.left() & ~1);
    whole.setTop(whole.top() & ~1);
    // With tiles to lay, band by band: the whole stack is laid over a band while it is still in the
    // processor's cache.
    for (int top = whole.top(); top <= whole.bottom();) {
      const int bottom =
          banded ? std::min(whole.bottom(), (top / bandRows + 1) * bandRows - 1) : whole.bottom();
      const QRect area(whole.left(), top, whole.width(), bottom - top + 1);
      top = bottom + 1;
      TBitmap32 part = PartOf(image, area);
      if (AUnder) {
        PaintBackground(part, area.translated(AOrigin), AContent);
      } else {
        // The scene starts from the part under the current sheet, and its layers are painted over it
        // in turn, exactly as if the whole stack were painted at once.
        sketra::view::CopyPixels(part.Image(), QPoint(0, 0), FUnder.Image(), area);
      }
      const TViewMapping mapping = AContent.Layers.Mapping();
      const TMappingGuard moved(AContent.Layers, area.topLeft() + AOrigin);
      for (size_t s = 0; s < segments.size();) {
        QRect washed;
        if (const size_t end = WashChain(segments, s, QRect(QPoint(0, 0), area.size()), colours, washed);
            end > s) {
          LayWashChain(segments, s, end, colours, washed.translated(area.topLeft()), image, area, AOrigin);
          s = end;
          continue;
        }
        const TSegment* segment = segments[s++];
        if (segment->Run != nullptr) {
          if (segment->Run->Current && !currentTiles)
            PaintRun(*segment->Run, part, area.translated(AOrigin));
          else
            BlendTiles(*segment->Run, image, area, AOrigin);
          continue;
        }
        const size_t i = segment->Begin;
        // Visible is asked again: a layer may hide another while it paints.
        if (!reach[i - ABegin].intersects(area) || !FLayers[i]->Visible()) continue;
        const auto* text = dynamic_cast<const T2DTextItem*>(FLayers[i]);
        if (text != nullptr && text->IsEditMode() && area.topLeft() != QPoint(0, 0)) {
          // A note being edited frames its editor box where the box is, in the view's own
          // coordinates: it is painted over the whole view and its part taken.
          TBitmap32 whole(view.width(), view.height());
          AContent.Layers.SetMapping(mapping);
          FLayers[i]->Paint(whole);
          TViewMapping shifted = mapping;
          shifted.OffsetX -= area.x();
          shifted.OffsetY -= area.y();
          AContent.Layers.SetMapping(shifted);
          QPainter p(&part.Image());
          p.drawImage(QPoint(0, 0), whole.Image(), area);
          continue;
        }
        FLayers[i]->Paint(part);
      }
    }
  }
}

void TViewCompositor::PaintPanStrip(TBitmap32& ABuffer, const QRect& AStrip, const QPoint& AShift,
                                    const TViewContent& AContent) {
  if (AStrip.isEmpty()) return;
  if (!FAheadValid || !FAheadRect.contains(AStrip)) {
    // Eight steps ahead, and at least a tile: through twenty sheets a strip a few pixels wide costs
    // nearly as much to compose as one sixty pixels wide, being mostly the work of each row.
    const int step = std::abs(AShift.x()) + std::abs(AShift.y());
    const int depth = std::max(step, std::clamp(8 * step, kTileSize, 8 * kTileSize));
    QRect ahead = AStrip;
    if (AShift.x() < 0)
      ahead.setWidth(depth);
    else if (AShift.x() > 0)
      ahead.setLeft(AStrip.right() + 1 - depth);
    else if (AShift.y() < 0)
      ahead.setHeight(depth);
    else
      ahead.setTop(AStrip.bottom() + 1 - depth);
    // Composed from an even corner, as every part of the view is.
    ahead.setLeft(ahead.left() & ~1);
    ahead.setTop(ahead.top() & ~1);
    if (FAhead.Width() != ahead.width() || FAhead.Height() != ahead.height())
      FAhead.SetSize(ahead.width(), ahead.height());
    ComposeRegion(FAhead, true, QRegion(FAhead.Image().rect()), AContent, 0, FLayers.size(), ahead.topLeft());
    FAheadRect = ahead;
    FAheadValid = true;
  }
  const QImage& from = FAhead.Image();
  QImage& to = ABuffer.Image();
  const int x = AStrip.left() - FAheadRect.left();
  for (int y = AStrip.top(); y <= AStrip.bottom(); ++y)
    std::memcpy(to.scanLine(y) + AStrip.left() * 4, from.constScanLine(y - FAheadRect.top()) + x * 4,
                static_cast<size_t>(AStrip.width()) * 4);
}

void TViewCompositor::Paint(TBitmap32& ABuffer, const TViewContent& AContent, const TViewFront& AFront) {
  TLayerCollection& collection = AContent.Layers;
  const TViewMapping mapping = collection.Mapping();
  const int width = std::max(0, AContent.Geometry.ViewWidth());
  const int height = std::max(0, AContent.Geometry.ViewHeight());
  const QRect view(0, 0, width, height);
  FPaintedRegion = QRegion();
  ++FPaintSerial;

  // A copy: painting must not be disturbed by a layer that reorders the stack.
  std::vector<TCustomLayer*> layers;
  layers.reserve(static_cast<size_t>(collection.Count()));
  for (int i = 0; i < collection.Count(); ++i) layers.push_back(collection.Items(i));
  const TCustomLayer* wash = AContent.CurrentWash;
  const size_t split =
      wash != nullptr ? static_cast<size_t>(std::clamp(wash->Index(), 0, static_cast<int>(layers.size())))
                      : 0;

  bool bufferValid = FComposed && FBufferKey != 0 && ABuffer.Width() == width && ABuffer.Height() == height &&
                     ABuffer.Image().cacheKey() == FBufferKey;
  if (FPictureDirty) {
    // A shallow copy: the background stays what it was until the picture is invalidated again.
    FPicture = AContent.Picture.Image();
    FScaledPictures.clear();
    FPlacedPicture = QImage();
    FOpaque.clear();
    FPictureDirty = false;
    FUnderAll = FSceneAll = true;
  }
  bool shifted = false;
  QPoint shift;
  QRegion panExposed;
  if (!FComposed || FUnder.Width() != width || FUnder.Height() != height ||
      mapping.ScaleX != FMapping.ScaleX || mapping.ScaleY != FMapping.ScaleY) {
    FUnderAll = FSceneAll = true;
  } else if (mapping.OffsetX != FMapping.OffsetX || mapping.OffsetY != FMapping.OffsetY) {
    const double dx = mapping.OffsetX - FMapping.OffsetX;
    const double dy = mapping.OffsetY - FMapping.OffsetY;
    const QRegion exposed =
        QRegion(view) - QRegion(view.translated(static_cast<int>(dx), static_cast<int>(dy)));
    qint64 exposedArea = 0;
    for (const QRect& r : exposed) exposedArea += static_cast<qint64>(r.width()) * r.height();
    // A note being edited frames its editor box, which stays where it is while the rest scrolls.
    const bool editing =
        FNotesValid && layers == FLayers
            ? std::any_of(FNotes.begin(), FNotes.end(),
                          [](const T2DTextItem* text) { return text->IsEditMode() && text->Visible(); })
            : std::any_of(layers.begin(), layers.end(), [](const TCustomLayer* l) {
                const auto* text = dynamic_cast<const T2DTextItem*>(l);
                return text != nullptr && text->IsEditMode() && l->Visible();
              });
    // A scroll by whole pixels keeps what stays in view; a large one is cheaper composed afresh. Zoomed
    // to a fraction, layers round halves to even, and only an even scroll moves what they paint by
    // exactly as much.
    const bool evenOrWhole = (IsWhole(mapping.ScaleX) && IsWhole(mapping.ScaleY)) ||
                             (std::fmod(dx, 2.0) == 0 && std::fmod(dy, 2.0) == 0);
    if (!editing && IsWhole(dx) && IsWhole(dy) && evenOrWhole &&
        exposedArea * 4 <= static_cast<qint64>(width) * height) {
      shift = QPoint(static_cast<int>(dx), static_cast<int>(dy));
      shifted = true;
      // The under part follows only when it is next needed: while the view pans, the strip that comes
      // into view is composed through the whole stack instead.
      FUnderLag += shift;
      FSceneLag += shift;
      panExposed = exposed;
      if (bufferValid) ShiftImage(ABuffer.Image(), shift.x(), shift.y());
    } else {
      FUnderAll = FSceneAll = true;
    }
  }
  FMapping = mapping;

  // Another stack than the one composed: the part that differs is composed in full.
  if (split != FSplit || layers.size() < split || FLayers.size() < FSplit ||
      !std::equal(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(split), FLayers.begin(),
                  FLayers.begin() + static_cast<std::ptrdiff_t>(FSplit))) {
    FUnderAll = FSceneAll = true;
  } else if (!std::equal(layers.begin() + static_cast<std::ptrdiff_t>(split), layers.end(),
                         FLayers.begin() + static_cast<std::ptrdiff_t>(FSplit), FLayers.end())) {
    FSceneAll = true;
  }
  if (FUnderAll || FSceneAll || split != FSplit) FRebuildRuns = true;
  if (!FNotesValid || layers != FLayers) {
    FNotes.clear();
    for (const TCustomLayer* l : layers)
      if (const auto* text = dynamic_cast<const T2DTextItem*>(l)) FNotes.push_back(text);
    FNotesValid = true;
  }
  FLayers = std::move(layers);
  FSplit = split;
  // A note that starts or ends its editing leaves or joins its sheet's tiles.
  if (std::any_of(FPending.begin(), FPending.end(),
                  [](const TCustomLayer* l) { return dynamic_cast<const T2DTextItem*>(l) != nullptr; }))
    FRebuildRuns = true;
  const bool rebuilt = FRebuildRuns;
  if (FRebuildRuns) RebuildRuns(wash);
  // Runs whose members may have been shown or hidden: all of them after a rebuild, else those of the
  // layers that asked for a repaint.
  std::unordered_set<TRun*> touched;
  for (const TCustomLayer* layer : FPending)
    if (const auto of = FRunOf.find(layer); of != FRunOf.end()) touched.insert(of->second.Run);

  // A pan and nothing else: the strip that came into view and the front are composed straight into the
  // shifted buffer, and the scene follows only when it is next needed.
  const bool panOnly = shifted && bufferValid && !FUnderAll && !FSceneAll && FPending.empty() &&
                       FSceneDirty.isEmpty() && FUnderDirty.isEmpty();
  if (!panOnly && !FSceneAll && !FSceneLag.isNull()) {
    if (std::abs(FSceneLag.x()) >= width || std::abs(FSceneLag.y()) >= height) {
      FSceneAll = true;
    } else {
      ShiftImage(FScene.Image(), FSceneLag.x(), FSceneLag.y());
      FSceneDirty.translate(FSceneLag);
      FSceneDirty += QRegion(view) - QRegion(view.translated(FSceneLag));
    }
    FSceneLag = QPoint();
  }
  if (!panOnly) FAheadValid = false;
  if (panOnly) {
    if (FAheadValid) FAheadRect.translate(shift);
    std::vector<TFrontPart> front = FrontParts(AFront, AContent.Geometry, ABuffer.Image().size());
    QRegion direct;
    for (const TFrontPart& part : FFront) direct += part.Rect.translated(shift);
    for (const TFrontPart& part : front) direct += part.Rect;
    const bool oneAxis = (shift.x() == 0) != (shift.y() == 0);
    if (oneAxis)
      PaintPanStrip(ABuffer, panExposed.boundingRect(), shift, AContent);
    else
      direct += panExposed;
    direct &= view;
    if (!direct.isEmpty()) ComposeRegion(ABuffer, true, direct, AContent, 0, FLayers.size());
    if (oneAxis || !direct.isEmpty()) ++FCompositeCount;
    for (const TFrontPart& part : front) DrawFrontPart(ABuffer, part, AFront, AContent.Geometry);
    FFront = std::move(front);
    FBufferKey = ABuffer.Image().cacheKey();
    FPaintedRegion = QRegion(view);
    TrimTiles(view);
    return;
  }
  if (!FUnderAll && !FUnderLag.isNull() && (FSceneAll || !FPending.empty() || !FUnderDirty.isEmpty())) {
    // Changes are found in the view as it is now: the under part catches up with the scroll first.
    if (std::abs(FUnderLag.x()) >= width || std::abs(FUnderLag.y()) >= height) {
      FUnderAll = true;
    } else {
      ShiftImage(FUnder.Image(), FUnderLag.x(), FUnderLag.y());
      FUnderDirty.translate(FUnderLag);
      FUnderDirty += QRegion(view) - QRegion(view.translated(FUnderLag));
    }
    FUnderLag = QPoint();
  }
  // The selection frame is drawn around its item: when the item changes, so does the frame.
  if (std::any_of(FPending.begin(), FPending.end(), [](const TCustomLayer* l) {
        return dynamic_cast<const T2DDrawObjectItem*>(l) != nullptr;
      })) {
    for (auto it = FLayers.rbegin(); it != FLayers.rend(); ++it) {
      const auto* frame = dynamic_cast<const TRubberbandLayerEx*>(*it);
      if (frame == nullptr) continue;
      if (frame->ChildLayer() != nullptr && FPending.count(frame->ChildLayer()) > 0) FPending.insert(frame);
      break;
    }
  }
  // Layers that asked for a repaint: where they were and where they are now.
  for (const TCustomLayer* layer : FPending) {
    const auto it = std::find(FLayers.begin(), FLayers.end(), layer);
    if (it == FLayers.end()) continue;
    const bool under = static_cast<size_t>(it - FLayers.begin()) < FSplit;
    const auto record = FRecords.find(layer);
    // The sheet's run the layer is in, if any.
    const auto of = FRunOf.find(layer);
    TRun* run = of != FRunOf.end() ? of->second.Run : nullptr;
    QRegion spoilt;
    QRect damage;
    if (auto* ink = dynamic_cast<TInkLayer*>(const_cast<TCustomLayer*>(layer)))
      damage = ink->TakeDamagedArea();
    const bool sameShow = record != FRecords.end() && record->second.Visible == layer->Visible();
    if (!damage.isEmpty() && sameShow) {
      // Ink that changed in place: only the blocks it touched, as they show in the view.
      const auto* ink = static_cast<const TInkLayer*>(layer);
      const TFloatRect loc = ink->GetAdjustedLocation();
      const double sx = ink->Width() > 0 ? (loc.Right - loc.Left) / ink->Width() : 1.0;
      const double sy = ink->Height() > 0 ? (loc.Bottom - loc.Top) / ink->Height() : 1.0;
      spoilt = QRectF(loc.Left + damage.x() * sx, loc.Top + damage.y() * sy, damage.width() * sx,
                      damage.height() * sy)
                   .toAlignedRect()
                   .adjusted(-2, -2, 2, 2);
      if (run != nullptr) SpoilRun(*run, spoilt.boundingRect());
    } else {
      const QRect now = PaintBounds(layer, view);
      spoilt = QRegion(RecordedBounds(layer, mapping)) + QRegion(now);
      const QRectF nowInPicture = ToPicture(now, mapping);
      auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
               std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6;
      };
      const bool visibilityOnly =
          record != FRecords.end() && !sameShow && near(record->second.Bounds, nowInPicture);
      FRecords[layer] = TLayerRecord{nowInPicture, layer->Visible()};
      // A run's tiles follow what its layers draw; a layer only shown or hidden is settled with its run.
      if (run != nullptr && !visibilityOnly) SpoilRun(*run, spoilt.boundingRect());
    }
    // Washes are folded tile by tile where other sheets' tiles hold nothing (LayWashChain): a change
    // of such a sheet changes the rounding of its whole tiles.
    if (run != nullptr && !run->Current) spoilt = WholeTiles(spoilt);
    (under ? FUnderDirty : FSceneDirty) += spoilt;
  }
  FPending.clear();
  if (rebuilt) {
    for (auto& [head, run] : FRuns) ReconcileShown(run, view);
  } else {
    for (TRun* run : touched) ReconcileShown(*run, view);
  }

  QRegion scene;
  bool composed = false;
  if (FUnderAll) {
    if (FUnder.Width() != width || FUnder.Height() != height) FUnder.SetSize(width, height);
    if (!view.isEmpty()) ComposeRegion(FUnder, true, view, AContent, 0, FSplit);
    Record(0, FSplit, mapping, view);
    FUnderAll = false;
    FUnderLag = QPoint();
    FUnderDirty = QRegion();
    ++FUnderCompositeCount;
    FSceneAll = true;
  } else {
    FUnderDirty &= view;
    if (!FUnderDirty.isEmpty()) {
      ComposeRegion(FUnder, true, FUnderDirty, AContent, 0, FSplit);
      ++FUnderCompositeCount;
      FSceneDirty += FUnderDirty;
      FUnderDirty = QRegion();
    }
  }
  if (FSceneAll) {
    if (FScene.Width() != width || FScene.Height() != height) FScene.SetSize(width, height);
    if (!view.isEmpty()) ComposeRegion(FScene, false, view, AContent, FSplit, FLayers.size());
    Record(FSplit, FLayers.size(), mapping, view);
    FSceneAll = false;
    FSceneLag = QPoint();
    FSceneDirty = QRegion();
    scene = view;
    composed = true;
  } else {
    FSceneDirty &= view;
    if (!FSceneDirty.isEmpty()) {
      if (FUnderLag.isNull())
        ComposeRegion(FScene, false, FSceneDirty, AContent, FSplit, FLayers.size());
      else
        ComposeRegion(FScene, true, FSceneDirty, AContent, 0, FLayers.size());
      scene += FSceneDirty;
      FSceneDirty = QRegion();
      composed = true;
    }
  }
  if (composed) ++FCompositeCount;
  FComposed = true;

  // The buffer: what the caches changed and where the front was and goes.
  QRegion region = scene;
  if (!bufferValid) {
    // Every pixel is copied from the scene below.
    if (ABuffer.Width() != width || ABuffer.Height() != height) ABuffer.SetSizeForOverwrite(width, height);
    region = view;
  }
  std::vector<TFrontPart> front = FrontParts(AFront, AContent.Geometry, ABuffer.Image().size());
  std::vector<TFrontPart> old = bufferValid ? FFront : std::vector<TFrontPart>{};
  if (shifted)
    for (TFrontPart& part : old) part.Rect.translate(shift);
  // A part drawn again needs its old place restored, which may reach another part: until nothing new.
  auto before = [&old](TFrontKind AKind) -> const TFrontPart* {
    for (const TFrontPart& o : old)
      if (o.Kind == AKind) return &o;
    return nullptr;
  };
  for (const TFrontPart& o : old)
    if (std::none_of(front.begin(), front.end(), [&o](const TFrontPart& f) { return f.Kind == o.Kind; }))
      region += o.Rect;
  std::vector<bool> draw(front.size(), false);
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < front.size(); ++i) {
      if (draw[i]) continue;
      const TFrontPart* was = before(front[i].Kind);
      if (was == nullptr || was->Rect != front[i].Rect || was->Key != front[i].Key ||
          region.intersects(front[i].Rect)) {
        draw[i] = true;
        region += front[i].Rect;
        if (was != nullptr) region += was->Rect;
        grown = true;
      }
    }
  }
  region &= view;
  for (const QRect& r : region) sketra::view::CopyPixels(ABuffer.Image(), r.topLeft(), FScene.Image(), r);
  for (size_t i = 0; i < front.size(); ++i)
    if (draw[i]) DrawFrontPart(ABuffer, front[i], AFront, AContent.Geometry);
  FFront = std::move(front);
  FBufferKey = ABuffer.Image().cacheKey();
  FPaintedRegion = shifted ? QRegion(view) : region;
  TrimTiles(view);
}

// ---- the front ---------------------------------------------------------------------------------

std::vector<TViewCompositor::TFrontPart> TViewCompositor::FrontParts(const TViewFront& AFront,
                                                                     const TViewGeometry& AGeometry,
                                                                     const QSize& ASize) {
  std::vector<TFrontPart> parts;
  if (AFront.Inited) {
    const int cx = static_cast<int>(std::lround(AFront.MouseCenter.X));
    const int cy = static_cast<int>(std::lround(AFront.MouseCenter.Y));
    if (AFront.DrawStyte == DS_Eraser) {
      const int r = static_cast<int>(std::lround(AFront.EraserRadius * AGeometry.Scale()));
      parts.push_back({TFrontKind::Eraser, QRect(cx - r - 1, cy - r - 1, 2 * r + 3, 2 * r + 3), 0});
    } else if ((AFront.DrawStyte == DS_Text || AFront.DrawStyte == DS_ColorText ||
                AFront.DrawStyte == DS_TextRoundRect || AFront.DrawStyte == DS_TextEllipse ||
                AFront.DrawStyte == DS_Audio) &&
               AFront.MouseEnter && AFront.MousePicture != nullptr && !AFront.MousePicture->Empty()) {
      const TBitmap32& picture = *AFront.MousePicture;
      parts.push_back({TFrontKind::ToolPicture, QRect(cx + 12, cy - 10, picture.Width(), picture.Height()),
                       picture.Image().cacheKey()});
    }
  }
  if (!AFront.Band.isEmpty()) {
    parts.push_back({TFrontKind::Band, AFront.Band, 0});
  }
  if (!AFront.ProjectString.isEmpty()) {
    const bool bar = AGeometry.HScrollVisible();
    if (AFront.ProjectString != FTextFor || ASize != FTextSize || bar != FTextBar) {
      FTextFor = AFront.ProjectString;
      FTextSize = ASize;
      FTextBar = bar;
      FTextRect = ProjectStringRect(ASize, AFront.ProjectString, bar);
      ++FTextKey;
    }
    parts.push_back({TFrontKind::ProjectText, FTextRect, FTextKey});
  }
  return parts;
}

void TViewCompositor::DrawFrontPart(TBitmap32& ABuffer, const TFrontPart& APart, const TViewFront& AFront,
                                    const TViewGeometry& AGeometry) {
  const int cx = static_cast<int>(std::lround(AFront.MouseCenter.X));
  const int cy = static_cast<int>(std::lround(AFront.MouseCenter.Y));
  switch (APart.Kind) {
    case TFrontKind::Eraser: {
      // The circle inverts what lies under it, so it shows on any colour.
      const int r = static_cast<int>(std::lround(AFront.EraserRadius * AGeometry.Scale()));
      for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
          const double d = std::hypot(x - cx, y - cy);
          if (std::fabs(d - r) >= 0.5 || !ABuffer.BoundsRect().contains(x, y)) continue;
          const TColor32 c = ABuffer.Pixel(x, y);
          ABuffer.SetPixel(x, y, (c & 0xFF000000u) | (~c & 0x00FFFFFFu));
        }
      }
      break;
    }
    case TFrontKind::ToolPicture:
      ABuffer.Draw(cx + 12, cy - 10, *AFront.MousePicture);
      break;
    case TFrontKind::ProjectText:
      DrawProjectString(ABuffer, AFront.ProjectString, AGeometry.HScrollVisible());
      break;
    case TFrontKind::Band: {
      // A thin outline over a faint fill, in the frame's colour.
      const QRect b = APart.Rect & ABuffer.BoundsRect();
      for (int y = b.top(); y <= b.bottom(); ++y) {
        for (int x = b.left(); x <= b.right(); ++x) {
          const bool edge = x == APart.Rect.left() || x == APart.Rect.right() || y == APart.Rect.top() ||
                            y == APart.Rect.bottom();
          const TColor32 c = ABuffer.Pixel(x, y);
          if (edge) {
            ABuffer.SetPixel(x, y, 0xFF1E78D2u);
          } else {
            // One eighth of the band's blue over what lies under it.
            auto mix = [](TColor32 AUnder, int AShift, int AOver) {
              const int u = static_cast<int>((AUnder >> AShift) & 0xFFu);
              return static_cast<TColor32>((u * 7 + AOver) / 8) << AShift;
            };
            ABuffer.SetPixel(x, y, (c & 0xFF000000u) | mix(c, 16, 0x1E) | mix(c, 8, 0x78) | mix(c, 0, 0xD2));
          }
        }
      }
      break;
    }
  }
}

QRect TViewCompositor::ProjectStringRect(const QSize& ASize, const QString& AText, bool AHorzScrollBar) {
  if (AText.isEmpty() || ASize.isEmpty()) return {};
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(static_cast<int>(std::lround(9 * 96.0 / 72.0)));
  const QFontMetrics metrics(font);
  const int right = ASize.width() - 4 - (AHorzScrollBar ? 11 : 0);
  const int bottom = ASize.height() - 4;
  const QRect text =
      metrics.boundingRect(QRect(0, 0, right, bottom), Qt::AlignRight | Qt::AlignBottom, AText);
  // The shadow one pixel off, and room for anti-aliasing.
  return text.united(text.translated(1, 1)).adjusted(-3, -3, 3, 3);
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

size_t TViewCompositor::TileBytes() const {
  return FTileBytes;
}

size_t TViewCompositor::CacheBytes() const {
  size_t bytes = static_cast<size_t>(FUnder.Image().sizeInBytes() + FScene.Image().sizeInBytes() +
                                     FAhead.Image().sizeInBytes()) +
                 FTileBytes;
  for (const auto& [scale, picture] : FScaledPictures) bytes += static_cast<size_t>(picture.sizeInBytes());
  bytes += static_cast<size_t>(FPlacedPicture.sizeInBytes());
  return bytes;
}
