#pragma once

#include <QPointF>
#include <QTransform>

// An affine transformation built from operations applied in the order they are called: Scale, then
// Rotate, then Translate maps a point by scaling it first.
class TAffineTransformation {
 public:
  virtual ~TAffineTransformation() = default;

  void Clear() { FMatrix = QTransform(); }
  void Scale(double sx, double sy) { Append(QTransform(sx, 0, 0, sy, 0, 0)); }
  void Translate(double dx, double dy) { Append(QTransform(1, 0, 0, 1, dx, dy)); }
  // Turns by AAngle degrees about (cx, cy); with y growing downwards a positive angle turns
  // anticlockwise on screen: (x, y) goes to (cx + dx cos a + dy sin a, cy - dx sin a + dy cos a).
  void Rotate(double cx, double cy, double AAngle);

  QPointF Transform(const QPointF& p) const { return FMatrix.map(p); }
  // The inverse mapping; the identity when the matrix cannot be inverted.
  QPointF ReverseTransform(const QPointF& p) const;
  bool IsIdentity() const { return FMatrix.isIdentity(); }
  const QTransform& Matrix() const { return FMatrix; }

 private:
  void Append(const QTransform& op) { FMatrix = FMatrix * op; }
  QTransform FMatrix;
};
