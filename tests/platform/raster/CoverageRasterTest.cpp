#include <gtest/gtest.h>

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "platform/raster/Gamma.h"
#include "platform/raster/Polygons.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"

using namespace sketra::raster;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

QPolygonF Rectangle(double x0, double y0, double x1, double y1) {
  return QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
}

QPolygonF Ellipse(double cx, double cy, double rx, double ry, int steps) {
  QPolygonF out;
  for (int k = 0; k < steps; ++k) {
    const double a = 2 * std::numbers::pi * k / steps;
    out.append(QPointF(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  return out;
}

QPolygonF Cloud() {
  QPolygonF out;
  for (int k = 0; k < 400; ++k) {
    const double a = 2 * std::numbers::pi * k / 400;
    const double r = 30 + 4 * std::abs(std::sin(9 * a));
    out.append(QPointF(60.4 + 1.5 * r * std::cos(a), 45.2 + r * std::sin(a)));
  }
  return out;
}

QPainterPath Filled(const QPolygonF& APoints) {
  QPainterPath p;
  p.addPolygon(APoints);
  p.closeSubpath();
  return p;
}

QPainterPath Outline(const QPolygonF& APoints, double AWidth) {
  return BuildPolyline(APoints, true, AWidth, TJoinStyle::Miter, TEndStyle::Butt, 4);
}

QPainterPath Ring(bool AHole) {
  QPolygonF inner = Ellipse(60, 45, 20, 15, 90);
  if (AHole) std::reverse(inner.begin(), inner.end());
  QPainterPath p = Filled(Ellipse(60, 45, 40, 32, 120));
  p.addPolygon(inner);
  p.closeSubpath();
  return p;
}

struct TCase {
  const char* Name;
  std::function<QPainterPath()> Path;
  std::function<void(TAffineTransformation&)> Transform;
};

// Fills the area both ways in opaque white with the plain gamma, so alpha is the coverage, and
// compares every pixel: within a unit of coverage, and the same pixels left empty and fully covered.
// AWorst gets the largest difference seen; unless AMayMiss, something must be drawn.
testing::AssertionResult LikeQtsFill(const QPainterPath& AArea, const TAffineTransformation* ATransform,
                                     int& AWorst, bool AMayMiss = false,
                                     TPolyFillMode AMode = TPolyFillMode::Winding) {
  const double oldGamma = Gamma();
  SetGamma(1.0);
  TBitmap32 ours(kWidth, kHeight);
  TBitmap32 qts(kWidth, kHeight);
  PolygonFS(ours, AArea, clWhite32, AMode, ATransform);
  PolygonFSWithQt(qts, AArea, clWhite32, AMode, ATransform);
  SetGamma(oldGamma);
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int a = AlphaComponent(ours.Pixel(x, y));
      const int b = AlphaComponent(qts.Pixel(x, y));
      AWorst = std::max(AWorst, std::abs(a - b));
      if (std::abs(a - b) > 1 || (a == 0) != (b == 0) || (a == 255) != (b == 255)) {
        return testing::AssertionFailure() << "at " << x << "," << y << ": " << a << " against Qt's " << b;
      }
      covered += b != 0;
    }
  }
  if (covered == 0 && !AMayMiss) return testing::AssertionFailure() << "nothing drawn";
  return testing::AssertionSuccess();
}

}  // namespace

TEST(CoverageRaster, MatchesQtsFillOnOutlinesAndShapes) {
  const std::vector<TCase> cases = {
      {"rectangle outline 1", [] { return Outline(Rectangle(10.3, 12.7, 90.6, 70.2), 1); }, {}},
      {"rectangle outline 3", [] { return Outline(Rectangle(10.3, 12.7, 90.6, 70.2), 3); }, {}},
      {"rectangle outline 6", [] { return Outline(Rectangle(10, 12, 90, 70), 6); }, {}},
      {"ellipse outline 1", [] { return Outline(Ellipse(60.2, 44.9, 50, 35, 96), 1); }, {}},
      {"ellipse outline 3", [] { return Outline(Ellipse(60.2, 44.9, 50, 35, 96), 3); }, {}},
      {"ellipse outline 6", [] { return Outline(Ellipse(60.2, 44.9, 50, 35, 96), 6); }, {}},
      {"cloud outline", [] { return Outline(Cloud(), 2.5); }, {}},
      {"self-overlapping star",
       [] {
         QPolygonF star;
         for (int k = 0; k < 5; ++k) {
           const double a = 2 * std::numbers::pi * (2 * k) / 5 - std::numbers::pi / 2;
           star.append(QPointF(60.3 + 40 * std::cos(a), 47.6 + 40 * std::sin(a)));
         }
         return Filled(star);
       },
       {}},
      {"ring with a hole", [] { return Ring(true); }, {}},
      {"ring wound twice", [] { return Ring(false); }, {}},
      {"upright sliver",
       [] {
         return Filled({QPointF(30.1, 5), QPointF(30.15, 85), QPointF(30.2, 5)});
       },
       {}},
      {"level sliver",
       [] {
         return Filled({QPointF(3, 40.1), QPointF(117, 40.12), QPointF(3, 40.2)});
       },
       {}},
      {"steep and shallow thin wedge",
       [] {
         return Filled({QPointF(1, 1), QPointF(119, 88.7), QPointF(118.6, 89), QPointF(1.2, 1.1)});
       },
       {}},
      {"outline over every border", [] { return Outline(Rectangle(-20.5, -15.25, 140.75, 110.5), 40); }, {}},
      {"edges left of the bitmap",
       [] {
         return Filled({QPointF(-50, 10.3), QPointF(60.7, 45), QPointF(-50, 80.6), QPointF(-10, 45)});
       },
       {}},
      {"edges right, above and below",
       [] {
         return Filled({QPointF(100.3, -30), QPointF(160, 45), QPointF(100.7, 130), QPointF(80.2, 45)});
       },
       {}},
      {"far points",
       [] {
         return Filled({QPointF(-2e6, 20.4), QPointF(2e6, 60.3), QPointF(2e6, 2e6), QPointF(50.5, -2e6)});
       },
       {}},
      {"very far points",
       [] {
         return Filled({QPointF(-3e8, 20.4), QPointF(4e8, 60.3), QPointF(2e8, 5e8), QPointF(50.5, -7e8)});
       },
       {}},
      {"rotated outline", [] { return Outline(Rectangle(30, 25, 90, 65), 3); },
       [](TAffineTransformation& t) {
         t.Rotate(60, 45, 17);
         t.Translate(0.3, -0.2);
       }},
      {"quarter pixel offset", [] { return Outline(Ellipse(60, 45, 40, 30, 64), 3); },
       [](TAffineTransformation& t) { t.Translate(0.25, 0.25); }},
      {"half pixel offset", [] { return Outline(Rectangle(20, 20, 100, 70), 1); },
       [](TAffineTransformation& t) { t.Translate(0.5, 0.5); }},
      {"third pixel offset, scaled", [] { return Outline(Rectangle(10, 10, 50, 40), 2); },
       [](TAffineTransformation& t) {
         t.Scale(2.1, 1.9);
         t.Translate(1.0 / 3, 2.0 / 3);
       }},
      {"zero-length and level edges",
       [] {
         return Filled({QPointF(20, 20), QPointF(20, 20), QPointF(80.5, 20), QPointF(80.5, 20),
                        QPointF(80.5, 60.5), QPointF(50, 60.5), QPointF(20, 60.5)});
       },
       {}},
      {"curves keep Qt's fill",
       [] {
         return BuildPolyline(Ellipse(60, 45, 30, 20, 40), true, 5, TJoinStyle::Round, TEndStyle::Round);
       },
       {}},
  };
  int worst = 0;
  // Under both rules: the even-odd one punches out the star's middle and the ring wound twice.
  for (const TPolyFillMode mode : {TPolyFillMode::Winding, TPolyFillMode::Alternate}) {
    for (const TCase& c : cases) {
      TAffineTransformation t;
      if (c.Transform) c.Transform(t);
      EXPECT_TRUE(LikeQtsFill(c.Path(), c.Transform ? &t : nullptr, worst, false, mode))
          << c.Name << (mode == TPolyFillMode::Alternate ? ", even-odd" : ", non-zero");
    }
  }
  RecordProperty("worst_difference", worst);
}

TEST(CoverageRaster, MatchesQtsFillOnRandomPolygons) {
  // Self-crossing polygons of several subpaths, many reaching past the bitmap's sides, some stroked.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> x(-60, 180);
  std::uniform_real_distribution<double> y(-60, 150);
  int worst = 0;
  for (int i = 0; i < 300; ++i) {
    QPainterPath path;
    for (int sub = 0; sub <= i % 3; ++sub) {
      path.moveTo(x(random), y(random));
      for (int k = static_cast<int>(random() % 12); k >= 0; --k) path.lineTo(x(random), y(random));
      path.closeSubpath();
    }
    if (i % 4 == 1) path = Outline(path.toFillPolygon(), 0.5 + i % 7);
    ASSERT_TRUE(LikeQtsFill(path, nullptr, worst, true)) << "polygon " << i;
    ASSERT_TRUE(LikeQtsFill(path, nullptr, worst, true, TPolyFillMode::Alternate))
        << "polygon " << i << ", even-odd";
  }
  RecordProperty("worst_difference", worst);
}

TEST(CoverageRaster, BlendsTranslucentColoursExactlyAsQtsFill) {
  // Translucent colours over a coloured background, through a steep gamma: the coverage is Qt's and
  // the blend after it the same arithmetic, so nothing may differ.
  const double oldGamma = Gamma();
  SetGamma(0.625);
  const QPainterPath path = Outline(Ellipse(60.2, 44.9, 50, 35, 96), 3);
  TBitmap32 ours(kWidth, kHeight);
  TBitmap32 qts(kWidth, kHeight);
  ours.Clear(0xC0204080u);
  qts.Clear(0xC0204080u);
  for (const TColor32 colour : {0x80FF8000u, 0xFF00FFFFu}) {
    PolygonFS(ours, path, colour, TPolyFillMode::Winding);
    PolygonFSWithQt(qts, path, colour, TPolyFillMode::Winding);
  }
  SetGamma(oldGamma);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(ours.Pixel(x, y), qts.Pixel(x, y)) << "at " << x << "," << y;
    }
  }
}
