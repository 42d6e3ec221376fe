#include "drawing/T2DCloudRectItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/ItemDrawing.h"
#include "drawing/PenColorText.h"

const TClassInfo& T2DCloudRectItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DCloudRectItem, T2DAffineItem>({});
  return info;
}

bool T2DCloudRectItem::HitTest(int X, int Y) const {
  return OutlineBandHitTest(X, Y);
}

QPolygonF T2DCloudRectItem::BuildCloudPoints(const TFloatRect& AViewRect) {
  // Past this many 20-pixel scallops a side they grow instead: no screen shows more, and the
  // polygon stays a few megabytes however large the rectangle is.
  constexpr qint64 kMaxScallops = 16384;
  const float L = AViewRect.Left + 15, T = AViewRect.Top + 15;
  const float R = AViewRect.Right - 15, B = AViewRect.Bottom - 15;
  const float W = R - L, H = B - T;
  const double fx = std::trunc(W / 20.0f), fy = std::trunc(H / 20.0f);
  if (!(fx >= 0 && fy >= 0)) return {};  // shrunk below nothing, or not a number
  qint64 nx = static_cast<qint64>(std::min<double>(fx, kMaxScallops));
  qint64 ny = static_cast<qint64>(std::min<double>(fy, kMaxScallops));
  if (nx == 0) nx = 1;
  if (ny == 0) ny = 1;
  const float rx = W / nx / 2, ry = H / ny / 2;
  float c[8], s[8];
  for (int k = 1; k <= 7; ++k) {
    const double a = 24.0 * k * std::numbers::pi / 180.0;
    c[k] = static_cast<float>(std::cos(a));
    s[k] = static_cast<float>(std::sin(a));
  }
  QPolygonF p(static_cast<qsizetype>(14 * (nx + ny) + 1));
  p[0] = QPointF(L, T);
  for (qint64 t = 0; t < nx; ++t) {
    const float cx = L + rx + 2 * t * rx;
    for (int k = 1; k <= 7; ++k) p[7 * t + k] = QPointF(cx - rx * c[k], T - rx * s[k]);
  }
  p[7 * nx] = QPointF(R, T);
  for (qint64 t = 0; t < ny; ++t) {
    const float cy = T + ry + 2 * t * ry;
    for (int k = 1; k <= 7; ++k) p[7 * nx + 7 * t + k] = QPointF(R + ry * s[k], cy - ry * c[k]);
  }
  p[7 * (nx + ny)] = QPointF(R, B);
  for (qint64 t = 0; t < nx; ++t) {
    const float cx = R - rx - 2 * t * rx;
    for (int k = 1; k <= 7; ++k) p[7 * (nx + ny) + 7 * t + k] = QPointF(cx + rx * c[k], B + rx * s[k]);
  }
  p[7 * (2 * nx + ny)] = QPointF(L, B);
  for (qint64 t = 0; t < ny; ++t) {
    const float cy = B - ry - 2 * t * ry;
    for (int k = 1; k <= 7; ++k) p[7 * (2 * nx + ny) + 7 * t + k] = QPointF(L - ry * s[k], cy + ry * c[k]);
  }
  return p;
}

QPolygonF T2DCloudRectItem::Outline() const {
  return BuildCloudPoints(ViewRect());
}

void T2DCloudRectItem::DoPaint(TBitmap32& ABuffer) const {
  sketra::drawing::StrokeClosedOutline(ABuffer, Outline(), Thickness(),
                                       sketra::drawing::ColorTextToColor32(PenColor()), &Transformation());
}
