#pragma once

#include <QPointF>
#include <QRectF>
#include <cmath>

// Floating-point coordinates as the layers and items keep them (single precision, like the stored
// fields they come from).
using TFloat = float;

struct TFloatPoint {
  TFloat X = 0;
  TFloat Y = 0;
  bool operator==(const TFloatPoint&) const = default;
};

// Left and top inclusive, right and bottom exclusive, as every rectangle test of the drawing code.
struct TFloatRect {
  TFloat Left = 0;
  TFloat Top = 0;
  TFloat Right = 0;
  TFloat Bottom = 0;

  TFloat Width() const { return Right - Left; }
  TFloat Height() const { return Bottom - Top; }
  bool operator==(const TFloatRect&) const = default;
  QRectF ToQRectF() const { return QRectF(QPointF(Left, Top), QPointF(Right, Bottom)); }
};

// Integer rectangle with the same half-open convention.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

// Round to nearest, ties to even, as every float-to-integer conversion of the drawing code.
inline int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

inline TRect RoundRect(const TFloatRect& r) {
  return {RoundEven(r.Left), RoundEven(r.Top), RoundEven(r.Right), RoundEven(r.Bottom)};
}
