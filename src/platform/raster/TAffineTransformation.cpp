#include "platform/raster/TAffineTransformation.h"

#include <cmath>
#include <numbers>

void TAffineTransformation::Rotate(double cx, double cy, double AAngle) {
  const double a = AAngle * std::numbers::pi / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
  Translate(-cx, -cy);
  Append(QTransform(c, -s, s, c, 0, 0));
  Translate(cx, cy);
}

QPointF TAffineTransformation::ReverseTransform(const QPointF& p) const {
  bool invertible = false;
  const QTransform inv = FMatrix.inverted(&invertible);
  return invertible ? inv.map(p) : p;
}
