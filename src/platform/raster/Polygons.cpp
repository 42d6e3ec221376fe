#include "platform/raster/Polygons.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/raster/CoverageRaster.h"
#include "platform/raster/Gamma.h"
#include "platform/raster/MiterStroke.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TouchedGroups.h"

namespace sketra::raster {
namespace {

Qt::PenJoinStyle QtJoin(TJoinStyle j) {
  switch (j) {
    case TJoinStyle::Round:
      return Qt::RoundJoin;
    case TJoinStyle::Bevel:
      return Qt::BevelJoin;
    case TJoinStyle::Miter:
      break;
  }
  return Qt::MiterJoin;
}

Qt::PenCapStyle QtCap(TEndStyle e) {
  switch (e) {
    case TEndStyle::Round:
      return Qt::RoundCap;
    case TEndStyle::Square:
      return Qt::SquareCap;
    case TEndStyle::Butt:
      break;
  }
  return Qt::FlatCap;
}

QPainterPath PathOf(const QPolygonF& pts, bool closed) {
  QPainterPath path;
  if (pts.isEmpty()) return path;
  path.moveTo(pts[0]);
  for (qsizetype i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
  // A single point still gets its caps: a zero-length segment.
  if (pts.size() == 1) path.lineTo(pts[0]);
  if (closed) path.closeSubpath();
  return path;
}

QPainterPath Stroke(const QPainterPath& path, double width, TJoinStyle join, TEndStyle end, double miter,
                    const QVector<double>* pattern) {
  QPainterPathStroker s;
  s.setWidth(std::max(0.01, width));
  s.setJoinStyle(QtJoin(join));
  s.setCapStyle(QtCap(end));
  // Qt cuts a miter at the limit times the pen width past the side line, as our own stroker does.
  s.setMiterLimit(miter);
  if (pattern != nullptr && !pattern->isEmpty()) {
    QVector<qreal> units;
    for (double v : *pattern) units.append(std::max(0.01, v) / std::max(0.01, width));
    s.setDashPattern(units);
  }
  QPainterPath out = s.createStroke(path);
  out.setFillRule(Qt::WindingFill);
  return out;
}

// Blends the colour over runs of pixels by their coverage, mapped through the gamma table.
class TCoverageBlend {
 public:
  TCoverageBlend(TBitmap32& ABitmap, TColor32 AColor)
      : FGamma(GammaTable()),
        FBits(ABitmap.ImageForMarkedWrites().bits()),
        FStride(ABitmap.ImageForMarkedWrites().bytesPerLine()),
        FTouched(ABitmap.Touched()),
        FA(AlphaComponent(AColor)),
        FR(RedComponent(AColor)),
        FG(GreenComponent(AColor)),
        FB(BlueComponent(AColor)) {}

  void Ahead(int y, int x) const {
    __builtin_prefetch(FBits + static_cast<qsizetype>(y) * FStride + static_cast<qsizetype>(x) * 4, 1);
  }

  void Run(int y, int x, int count, int coverage) const {
    const int a = (FGamma[static_cast<size_t>(coverage)] * FA + 127) / 255;
    if (a == 0) return;
    if (FTouched != nullptr) FTouched->MarkRun(y, x, count);
    QRgb* d = reinterpret_cast<QRgb*>(FBits + static_cast<qsizetype>(y) * FStride) + x;
    const int r = (FR * a + 127) / 255;
    const int g = (FG * a + 127) / 255;
    const int b = (FB * a + 127) / 255;
    if (a == 255) {
      std::fill_n(d, count, qRgba(r, g, b, 255));
      return;
    }
    // Two channels a multiply: (x * ia + 127) / 255 is (t + (t >> 8)) >> 8 with t = x * ia + 128, and
    // no channel's sum reaches the next.
    const quint32 ia = static_cast<quint32>(255 - a);
    const quint32 s = qRgba(r, g, b, a);
    for (int i = 0; i < count; ++i) {
      const quint32 o = d[i];
      quint32 rb = (o & 0x00FF00FFu) * ia + 0x00800080u;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      quint32 ag = ((o >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
      ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
      d[i] = s + (rb | ag);
    }
  }

 private:
  const std::array<std::uint8_t, 256>& FGamma;
  uchar* FBits;
  qsizetype FStride;
  TTouchedGroups* FTouched;
  int FA, FR, FG, FB;
};

bool AllFinite(const QPolygonF& APoints) {
  return std::all_of(APoints.begin(), APoints.end(),
                     [](const QPointF& p) { return qIsFinite(p.x()) && qIsFinite(p.y()); });
}

// One rasterizer per thread, whose cell buffers are kept between fills.
TCoverageRaster& ThreadRaster() {
  thread_local TCoverageRaster raster;
  return raster;
}

void BlendSwept(const TCoverageRaster& ARaster, TBitmap32& ABitmap, TColor32 AColor) {
  const TCoverageBlend blend(ABitmap, AColor);
  ARaster.Sweep([&blend](int y, int x, int count, int coverage) { blend.Run(y, x, count, coverage); },
                [&blend](int y, int x) { blend.Ahead(y, x); });
}

}  // namespace

QPainterPath BuildPolyline(const QPolygonF& APoints, bool AClosed, double AWidth, TJoinStyle AJoin,
                           TEndStyle AEnd, double AMiterLimit) {
  if (APoints.isEmpty()) return {};
  // Every item outline and straight line takes this: ours is several times quicker than Qt's stroker.
  // Points that are not numbers are left to Qt, which drops them as it builds the path.
  if (AJoin == TJoinStyle::Miter && AEnd == TEndStyle::Butt && AllFinite(APoints))
    return StrokeMiterButt(APoints, AClosed, AWidth, AMiterLimit);
  return Stroke(PathOf(APoints, AClosed), AWidth, AJoin, AEnd, AMiterLimit, nullptr);
}

QPainterPath BuildDashedPolyline(const QPolygonF& APoints, bool AClosed, double AWidth,
                                 const QVector<double>& APattern, TJoinStyle AJoin, TEndStyle AEnd,
                                 double AMiterLimit) {
  if (APoints.isEmpty()) return {};
  return Stroke(PathOf(APoints, AClosed), AWidth, AJoin, AEnd, AMiterLimit, &APattern);
}

QPainterPath GrowPolygon(const QPolygonF& APoints, double ADelta, TJoinStyle AJoin, double AMiterLimit) {
  QPainterPath inner = PathOf(APoints, true);
  inner.setFillRule(Qt::WindingFill);
  if (ADelta <= 0) return inner;
  // The polygon united with a stroke of twice the delta round it is the polygon grown by the delta.
  QPainterPath grown = Stroke(inner, 2 * ADelta, AJoin, TEndStyle::Butt, AMiterLimit, nullptr).united(inner);
  return grown.simplified();
}

QPolygonF Circle(double cx, double cy, double r, int ASteps) {
  QPolygonF out;
  ASteps = std::max(3, ASteps);
  out.reserve(ASteps);
  for (int k = 0; k < ASteps; ++k) {
    const double a = 2 * std::numbers::pi * k / ASteps;
    out.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return out;
}

void PolygonFSWithQt(TBitmap32& ABitmap, const QPainterPath& AArea, TColor32 AColor, TPolyFillMode AMode,
                     const TAffineTransformation* ATransform) {
  if (ABitmap.Empty() || AArea.isEmpty() || AlphaComponent(AColor) == 0) return;
  QPainterPath area = ATransform != nullptr ? ATransform->Matrix().map(AArea) : AArea;
  area.setFillRule(AMode == TPolyFillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
  const QRect bounds = area.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1) & ABitmap.BoundsRect();
  if (bounds.isEmpty()) return;

  // Coverage first, then blend through the gamma table: Qt blends its own coverage linearly.
  QImage mask(bounds.size(), QImage::Format_Alpha8);
  std::memset(mask.bits(), 0, static_cast<size_t>(mask.sizeInBytes()));
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::Antialiasing, true);
    mp.translate(-bounds.left(), -bounds.top());
    mp.fillPath(area, QColor(255, 255, 255, 255));
  }
  const TCoverageBlend blend(ABitmap, AColor);
  for (int y = 0; y < bounds.height(); ++y) {
    const uchar* m = mask.constScanLine(y);
    for (int x = 0; x < bounds.width(); ++x) {
      if (m[x] != 0) blend.Run(bounds.top() + y, bounds.left() + x, 1, m[x]);
    }
  }
}

void PolygonFS(TBitmap32& ABitmap, const QPainterPath& AArea, TColor32 AColor, TPolyFillMode AMode,
               const TAffineTransformation* ATransform) {
  if (ABitmap.Empty() || AArea.isEmpty() || AlphaComponent(AColor) == 0) return;
  const QPainterPath area = ATransform != nullptr ? ATransform->Matrix().map(AArea) : AArea;
  // Qt's filler walks a list per row for every cell, slow on long level edges; ours sorts the cells
  // once. It takes straight edges only.
  TCoverageRaster& raster = ThreadRaster();
  if (raster.Rasterize(area, ABitmap.Width(), ABitmap.Height(), AMode == TPolyFillMode::Alternate)) {
    BlendSwept(raster, ABitmap, AColor);
    return;
  }
  PolygonFSWithQt(ABitmap, area, AColor, AMode);
}

void MiterPolylineFS(TBitmap32& ABitmap, const QPolygonF& APoints, bool AClosed, double AWidth,
                     TColor32 AColor, TPolyFillMode AMode, const TAffineTransformation* ATransform) {
  if (ABitmap.Empty() || APoints.isEmpty() || AlphaComponent(AColor) == 0) return;
  if (!AllFinite(APoints)) {
    PolygonFS(ABitmap, BuildPolyline(APoints, AClosed, AWidth, TJoinStyle::Miter, TEndStyle::Butt, 4), AColor,
              AMode, ATransform);
    return;
  }
  // Straight from the stroker's rings to the cells: no path is built, copied or mapped as a whole.
  thread_local TStrokeRings rings;
  StrokeMiterButt(APoints, AClosed, AWidth, 4, rings);
  if (rings.Starts.empty()) return;
  if (ATransform != nullptr) {
    const QTransform& m = ATransform->Matrix();
    for (QPointF& p : rings.Points) p = m.map(p);
  }
  TCoverageRaster& raster = ThreadRaster();
  raster.Rasterize(rings.Points.data(), rings.Starts.data(), static_cast<int>(rings.Starts.size()),
                   static_cast<int>(rings.Points.size()), ABitmap.Width(), ABitmap.Height(),
                   AMode == TPolyFillMode::Alternate);
  BlendSwept(raster, ABitmap, AColor);
}

void PolygonFS(TBitmap32& ABitmap, const QPolygonF& APoints, TColor32 AColor, TPolyFillMode AMode,
               const TAffineTransformation* ATransform) {
  if (APoints.size() < 3) return;
  QPainterPath path;
  path.addPolygon(APoints);
  path.closeSubpath();
  PolygonFS(ABitmap, path, AColor, AMode, ATransform);
}

}  // namespace sketra::raster
