#include <gtest/gtest.h>

#include <QPainterPathStroker>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "platform/raster/Gamma.h"
#include "platform/raster/Polygons.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"

using namespace sketra::raster;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Qt's own stroke of the polyline, the path built as BuildPolyline's callers would build it.
QPainterPath QtsStroke(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit) {
  QPainterPath path;
  path.moveTo(APoints[0]);
  for (qsizetype i = 1; i < APoints.size(); ++i) path.lineTo(APoints[i]);
  if (APoints.size() == 1) path.lineTo(APoints[0]);
  if (AClosed) path.closeSubpath();
  QPainterPathStroker s;
  s.setWidth(AWidth);
  s.setJoinStyle(Qt::MiterJoin);
  s.setCapStyle(Qt::FlatCap);
  s.setMiterLimit(AMiterLimit);
  QPainterPath out = s.createStroke(path);
  out.setFillRule(Qt::WindingFill);
  return out;
}

struct TDifference {
  int Pixels = 0;
  int Worst = 0;
  int X = -1, Y = -1;
  int Drawn = 0;
};

// Fills our outline and Qt's through the same filler and compares every pixel's alpha (the coverage:
// opaque white, plain gamma).
TDifference Compare(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit,
                    const TAffineTransformation* ATransform) {
  const double oldGamma = Gamma();
  SetGamma(1.0);
  TBitmap32 ours(kWidth, kHeight);
  TBitmap32 qts(kWidth, kHeight);
  // The items' way where it applies, else through the path.
  if (AMiterLimit == 4) {
    MiterPolylineFS(ours, APoints, AClosed, AWidth, clWhite32, TPolyFillMode::Winding, ATransform);
  } else {
    PolygonFS(ours, BuildPolyline(APoints, AClosed, AWidth, TJoinStyle::Miter, TEndStyle::Butt, AMiterLimit),
              clWhite32, TPolyFillMode::Winding, ATransform);
  }
  PolygonFS(qts, QtsStroke(APoints, AClosed, AWidth, AMiterLimit), clWhite32, TPolyFillMode::Winding,
            ATransform);
  SetGamma(oldGamma);
  TDifference d;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int a = AlphaComponent(ours.Pixel(x, y));
      const int b = AlphaComponent(qts.Pixel(x, y));
      d.Drawn += b != 0;
      if (a == b) continue;
      ++d.Pixels;
      if (std::abs(a - b) > d.Worst) d = {d.Pixels, std::abs(a - b), x, y, d.Drawn};
    }
  }
  return d;
}

QPolygonF Rectangle(double x0, double y0, double x1, double y1) {
  return QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
}

// As the ellipse item makes its outline: as many points as keep the chords within 1/8 pixel.
QPolygonF Ellipse(double l, double t, double r, double b) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  const double m = std::min(rx, ry);
  const int n = static_cast<int>(std::trunc(std::numbers::pi / std::acos(m / (m + 0.125))));
  QPolygonF out;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    out.append(QPointF(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  return out;
}

// As the cloud item makes its outline: scallops of seven float points along each side, cusps between.
QPolygonF Cloud(float L, float T, float R, float B) {
  const int nx = std::max(1, static_cast<int>((R - L) / 20)),
            ny = std::max(1, static_cast<int>((B - T) / 20));
  const float rx = (R - L) / nx / 2, ry = (B - T) / ny / 2;
  QPolygonF p;
  const auto arc = [&p](float cx, float cy, float ux, float uy, float vx, float vy) {
    for (int k = 1; k <= 7; ++k) {
      const float c = static_cast<float>(std::cos(24.0 * k * std::numbers::pi / 180));
      const float s = static_cast<float>(std::sin(24.0 * k * std::numbers::pi / 180));
      p.append(QPointF(cx + ux * c + vx * s, cy + uy * c + vy * s));
    }
  };
  p.append(QPointF(L, T));
  for (int t = 0; t < nx; ++t) arc(L + rx + 2 * t * rx, T, -rx, 0, 0, -rx);
  p.append(QPointF(R, T));
  for (int t = 0; t < ny; ++t) arc(R, T + ry + 2 * t * ry, 0, -ry, ry, 0);
  p.append(QPointF(R, B));
  for (int t = 0; t < nx; ++t) arc(R - rx - 2 * t * rx, B, rx, 0, 0, rx);
  p.append(QPointF(L, B));
  for (int t = 0; t < ny; ++t) arc(L, B - ry - 2 * t * ry, 0, ry, -ry, 0);
  return p;
}

QPolygonF Spike(double AHeight) {
  return QPolygonF({QPointF(10, 60), QPointF(140, 60 - AHeight), QPointF(10, 61.3), QPointF(70, 100)});
}

struct TCase {
  std::string Name;
  QPolygonF Points;
  bool Closed;
  std::function<void(TAffineTransformation&)> Transform;
  double MiterLimit = 4;
  bool MayMiss = false;  // wholly outside the bitmap
};

testing::AssertionResult SameFill(const TCase& c, double AWidth) {
  TAffineTransformation t;
  if (c.Transform) c.Transform(t);
  const TDifference d = Compare(c.Points, c.Closed, AWidth, c.MiterLimit, c.Transform ? &t : nullptr);
  if (d.Pixels != 0) {
    return testing::AssertionFailure()
           << c.Name << " width " << AWidth << ": " << d.Pixels << " pixels differ, worst by " << d.Worst
           << " at " << d.X << "," << d.Y;
  }
  if (d.Drawn == 0 && c.Points.size() > 1 && !c.MayMiss)
    return testing::AssertionFailure() << c.Name << ": nothing drawn";
  return testing::AssertionSuccess();
}

}  // namespace

TEST(StrokeOutline, FillsLikeQtsStrokeOnShapesAndCorners) {
  const auto rotate = [](TAffineTransformation& t) { t.Rotate(80, 60, 23); };
  const auto skew = [](TAffineTransformation& t) {
    t.Scale(1.3, 0.7);
    t.Translate(-10.3, 20.6);
  };
  const std::vector<TCase> cases = {
      {"rectangle", Rectangle(20, 15, 140, 100), true, {}},
      {"fractional rectangle", Rectangle(20.3, 15.7, 139.45, 100.2), true, {}},
      {"rotated rectangle", Rectangle(30.5, 25, 130, 95.5), true, rotate},
      {"rectangle past the edges", Rectangle(-30.25, -12, 150, 140.5), true, {}},
      {"rectangle far outside", Rectangle(-500, 20, -300, 90), true, {}, 4, true},
      {"open rectangle", Rectangle(20.3, 15.7, 139.45, 100.2), false, {}},
      {"ellipse", Ellipse(10.4, 8.2, 150.6, 111.9), true, {}},
      {"small ellipse", Ellipse(70, 50, 84, 61), true, {}},
      {"transformed ellipse", Ellipse(20, 10, 140, 100), true, skew},
      {"cloud", Cloud(25.2f, 20.7f, 135.9f, 98.4f), true, {}},
      {"rotated cloud", Cloud(30, 25, 130, 95), true, rotate},
      {"spike past the limit", Spike(3), false, {}},
      {"thin spike", Spike(0.2), true, {}},
      {"spike at a low limit", Spike(30), false, {}, 1.5},
      {"collinear points",
       QPolygonF({QPointF(10, 10), QPointF(50, 30), QPointF(90, 50), QPointF(130, 70), QPointF(20, 110)}),
       true,
       {}},
      {"doubling back",
       QPolygonF({QPointF(10.5, 40), QPointF(120, 40), QPointF(60.25, 40), QPointF(60.25, 100)}),
       false,
       {}},
      {"doubling back on a slant",
       QPolygonF({QPointF(10, 10), QPointF(110, 90), QPointF(60, 50)}),
       false,
       {}},
      {"there and back, closed", QPolygonF({QPointF(20, 30.5), QPointF(130, 80)}), true, {}},
      {"repeated points",
       QPolygonF({QPointF(20, 20), QPointF(20, 20), QPointF(100, 30), QPointF(100, 30), QPointF(100, 30),
                  QPointF(60, 100), QPointF(20, 20)}),
       false,
       {}},
      {"repeated start, closed",
       QPolygonF({QPointF(20, 20), QPointF(120, 20), QPointF(70, 90), QPointF(20, 20)}),
       true,
       {}},
      {"one segment", QPolygonF({QPointF(12.3, 100.1), QPointF(140.8, 7.6)}), false, {}},
      {"one point", QPolygonF({QPointF(50, 50)}), false, {}, 4, true},
      {"zigzag off the bitmap",
       QPolygonF({QPointF(-40, 10), QPointF(30, 200), QPointF(80, -50), QPointF(130, 110), QPointF(220, 60)}),
       false,
       {}},
  };
  for (const TCase& c : cases) {
    for (const double w : {1.0, 2.0, 3.0, 6.0, 11.0}) EXPECT_TRUE(SameFill(c, w));
  }
}

TEST(StrokeOutline, FillsLikeQtsStrokeOnRandomPolylines) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> coord(-20, 180);
  std::uniform_int_distribution<int> count(2, 12);
  const double widths[] = {1, 2, 3, 6, 11, 2.5};
  for (int k = 0; k < 400; ++k) {
    TCase c;
    c.Name = "random " + std::to_string(k);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) c.Points.append(QPointF(coord(rng), coord(rng)));
    // Some on whole pixels, some with a point repeated or a segment folded back on the last.
    if (k % 4 == 0) {
      for (QPointF& p : c.Points) p = QPointF(std::round(p.x()), std::round(p.y()));
    }
    if (k % 5 == 1 && n > 2) c.Points[2] = c.Points[1];
    if (k % 7 == 2 && n > 3) c.Points[3] = c.Points[1] + (c.Points[2] - c.Points[1]) * 0.5;
    c.Closed = k % 2 == 0;
    c.MayMiss = true;
    c.MiterLimit = k % 3 == 0 ? 2 : 4;
    if (k % 6 == 5) c.Transform = [](TAffineTransformation& t) { t.Rotate(80, 60, 37); };
    EXPECT_TRUE(SameFill(c, widths[k % 6]));
  }
}
