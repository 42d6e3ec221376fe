#include "drawing/ItemBounds.h"

#include <cmath>

#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DShrinkItem.h"

namespace sketra::drawing {
namespace {

bool Within(qint64 AValue, qint64 ALow, qint64 AHigh) {
  return AValue >= ALow && AValue <= AHigh;
}

// Compared as double: every float is exactly a double, and NaN fails both comparisons.
bool Within(double AValue, qint64 ALow, qint64 AHigh) {
  return std::isfinite(AValue) && AValue >= static_cast<double>(ALow) && AValue <= static_cast<double>(AHigh);
}

QString Field(const char* AName, double AValue) {
  return QStringLiteral("%1 %2").arg(QLatin1String(AName)).arg(AValue, 0, 'g', 10);
}

}  // namespace

QString ItemOutOfBounds(const T2DDrawObjectItem& AItem) {
  const qint64 edges[] = {AItem.InitLeft, AItem.InitTop, AItem.InitRight, AItem.InitBottom};
  const char* edgeNames[] = {"Left", "Top", "Right", "Bottom"};
  for (int i = 0; i < 4; ++i) {
    if (!Within(edges[i], -MaxItemCoordinate, MaxItemCoordinate))
      return Field(edgeNames[i], static_cast<double>(edges[i]));
  }
  if (!Within(static_cast<qint64>(AItem.Thickness()), 0, MaxItemThickness))
    return Field("Thickness", AItem.Thickness());

  if (const auto* shrink = dynamic_cast<const T2DShrinkItem*>(&AItem)) {
    if (!Within(shrink->Width(), -MaxItemExtent, MaxItemExtent)) return Field("Width", shrink->Width());
    if (!Within(shrink->Height(), -MaxItemExtent, MaxItemExtent)) return Field("Height", shrink->Height());
  }
  if (const auto* picture = dynamic_cast<const T2DPictureItem*>(&AItem)) {
    if (!Within(picture->Width(), -MaxItemExtent, MaxItemExtent)) return Field("Width", picture->Width());
    if (!Within(picture->Height(), -MaxItemExtent, MaxItemExtent)) return Field("Height", picture->Height());
  }
  if (const auto* stroke = dynamic_cast<const T2DAffineLineItem*>(&AItem)) {
    if (!Within(stroke->OffsetX(), -MaxItemExtent, MaxItemExtent)) return Field("OffsetX", stroke->OffsetX());
    if (!Within(stroke->OffsetY(), -MaxItemExtent, MaxItemExtent)) return Field("OffsetY", stroke->OffsetY());
    if (!Within(static_cast<qint64>(stroke->BaseWidth()), -MaxItemExtent, MaxItemExtent))
      return Field("BaseWidth", stroke->BaseWidth());
    if (!Within(static_cast<qint64>(stroke->BaseHeight()), -MaxItemExtent, MaxItemExtent))
      return Field("BaseHeight", stroke->BaseHeight());
    const TLinePointList& points = *stroke->PointList();
    if (points.Count() > MaxStrokePoints) return Field("PointList count", points.Count());
    for (const TLinePoint* p : points) {
      if (!Within(p->X(), -MaxItemCoordinate, MaxItemCoordinate)) return Field("PointList X", p->X());
      if (!Within(p->Y(), -MaxItemCoordinate, MaxItemCoordinate)) return Field("PointList Y", p->Y());
    }
  }
  return {};
}

}  // namespace sketra::drawing
