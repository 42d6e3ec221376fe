#include "drawing/T2DTextEllipseItem.h"

#include <algorithm>
#include <cmath>

const TClassInfo& T2DTextEllipseItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DTextEllipseItem, T2DTextFrameBaseItem>({});
  return info;
}

T2DTextEllipseItem::TEllipseFrame T2DTextEllipseItem::BuildFrame(const TFloatRect& AViewRect,
                                                                 TFrameType AType) {
  // An arc point per pixel up to this semi-axis; beyond it the arc is traced at a reduced scale.
  constexpr int kMaxTracedAxis = 32768;
  // Points are whole pixels: a frame reaching past this is squeezed to it (far off any screen).
  constexpr double kMaxFrameCoordinate = 1 << 29;
  auto squeeze = [&](double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, -kMaxFrameCoordinate, kMaxFrameCoordinate);
  };
  TEllipseFrame f;
  const double dx = (AViewRect.Right - AViewRect.Left) / 5.0, dy = (AViewRect.Bottom - AViewRect.Top) / 5.0;
  const double L = squeeze(AViewRect.Left - dx), T = squeeze(AViewRect.Top - dy),
               R = squeeze(AViewRect.Right + dx), B = squeeze(AViewRect.Bottom + dy);
  const int cx = RoundEven(L + (R - L) / 2);
  const int cyT = RoundEven(T + (B - T) / 2);
  const int cyB = RoundEven(B - (B - T) / 2);
  const int fullA = std::max(10, RoundEven(R - L) / 2);
  const int fullB = std::max(10, RoundEven(B - T) / 2);
  f.StepX = (fullA + kMaxTracedAxis - 1) / kMaxTracedAxis;
  f.StepY = (fullB + kMaxTracedAxis - 1) / kMaxTracedAxis;
  f.A = std::max(10, fullA / f.StepX);
  f.B = std::max(10, fullB / f.StepY);
  // 64-bit: the products below pass 2^31 for a large note at high zoom.
  const qint64 a = f.A, b = f.B, a2 = a * a, b2 = b * b;
  f.W = RoundEven(a2 / std::sqrt(static_cast<double>(a2 + b2)));
  f.Y0 = RoundEven(std::sqrt((1.0 - static_cast<double>(f.W) * f.W / a2) * b2));
  const int n = f.W + f.Y0 + 2;
  f.N = n;

  // Quarter arc from the top (0, b) towards the side; never more than n points are kept.
  std::vector<QPoint>& q = f.Quarter;
  q.reserve(n);
  auto add = [&](qint64 x, qint64 y) {
    if (static_cast<int>(q.size()) < n)
      q.emplace_back(static_cast<int>(x * f.StepX), static_cast<int>(y * f.StepY));
  };
  qint64 x = 0, y = b;
  add(x, y);
  qint64 d = 2 * b2 + a2 - 2 * b * a2;
  while (x < f.W) {
    if (d < 0) {
      d += 2 * b2 * (2 * x + 3);
    } else {
      d += 2 * b2 * (2 * x + 3) - 4 * a2 * (y - 1);
      --y;
    }
    ++x;
    add(x, y);
  }
  d = (x * x + x) * b2 + (y * y - y) * a2 - a2 * b2;
  while (y >= 0) {
    add(x, y);
    --y;
    if (d < 0) {
      ++x;
      d = d - 2 * a2 * y - a2 + 2 * b2 * x + 2 * b2;
    } else {
      d = d - 2 * a2 * y - a2;
    }
  }
  while (static_cast<int>(q.size()) < n) q.push_back(q.back());

  const bool tail = n > 20;
  const int arcCount = tail ? 4 * n - 21 : 3 * n;
  std::vector<QPoint>& P = f.Outline;
  P.assign(static_cast<size_t>(arcCount + (tail ? 1 : 0)), QPoint());
  auto put = [&](int index, int px, int py) {
    if (index >= 0 && index < arcCount) P[static_cast<size_t>(index)] = QPoint(px, py);
  };
  for (int k = 0; k < n; ++k) {
    const int xk = q[static_cast<size_t>(k)].x(), yk = q[static_cast<size_t>(k)].y();
    switch (AType) {
      case FTLeftTop:
      case FTRightTop:  // A: from the top
        put(k, cx + xk, cyT - yk);
        put(2 * n - 1 - k, cx + xk, cyB + yk);
        put(2 * n + k, cx - xk, cyB + yk);
        if (k >= 21) put(4 * n - 1 - k, cx - xk, cyT - yk);
        break;
      case FTTopRight:
      case FTBottomRight:  // B: from the right
        put(n - 1 - k, cx + xk, cyB + yk);
        put(n + k, cx - xk, cyB + yk);
        put(3 * n - 1 - k, cx - xk, cyT - yk);
        if (k <= n - 22) put(3 * n + k, cx + xk, cyT - yk);
        break;
      case FTRightBottom:
      case FTLeftBottom:  // C: from the bottom
        put(k, cx - xk, cyB + yk);
        put(2 * n - 1 - k, cx - xk, cyT - yk);
        put(2 * n + k, cx + xk, cyT - yk);
        if (k >= 21) put(4 * n - 1 - k, cx + xk, cyB + yk);
        break;
      case FTBottomLeft:
      case FTTopLeft:  // D: from the left
        put(n - 1 - k, cx - xk, cyT - yk);
        put(n + k, cx + xk, cyT - yk);
        put(3 * n - 1 - k, cx + xk, cyB + yk);
        if (k <= n - 22) put(3 * n + k, cx - xk, cyB + yk);
        break;
    }
  }
  if (tail) {
    static const QPoint offsets[] = {{-20, -19}, {30, -19}, {39, 30},   {29, -20},
                                     {10, 19},   {-30, 19}, {-39, -30}, {-39, 10}};
    P[static_cast<size_t>(arcCount)] = P[static_cast<size_t>(arcCount - 1)] + offsets[AType];
  }
  return f;
}

void T2DTextEllipseItem::DrawFrame(TBitmap32& ABuffer) const {
  QPolygonF outline;
  for (const QPoint& p : BuildFrame(ViewRect(), FrameType()).Outline) outline.append(QPointF(p));
  DrawCalloutOutline(ABuffer, outline);
}

QPoint T2DTextEllipseItem::TailTip(const TFloatRect& AViewRect) const {
  const TEllipseFrame frame = BuildFrame(AViewRect, FrameType());
  // With a tail its tip is the last point; a small bubble has none.
  if (frame.N > 20 && frame.Outline.size() == static_cast<size_t>(4 * frame.N - 20))
    return frame.Outline.back();
  return T2DTextFrameBaseItem::TailTip(AViewRect);
}
