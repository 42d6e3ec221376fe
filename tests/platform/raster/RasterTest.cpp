#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTemporaryDir>
#include <cmath>

#include "platform/raster/Gamma.h"
#include "platform/raster/Polygons.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"

using namespace sketra::raster;

TEST(TBitmap32, StraightArgbSurvivesPremultipliedStorage) {
  TBitmap32 b(4, 4);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  b.SetPixel(1, 1, 0xFF123456u);
  b.SetPixel(2, 2, 0x80FF0000u);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF123456u);
  EXPECT_EQ(b.Pixel(2, 2), 0x80FF0000u);
  EXPECT_EQ(b.Pixel(-1, 0), 0u);
  EXPECT_EQ(b.Pixel(4, 0), 0u);
  b.SetPixel(9, 9, 0xFFFFFFFFu);  // ignored, no crash
}

TEST(TBitmap32, FrameWritesWithoutBlendingAndFillBlends) {
  TBitmap32 b(10, 10);
  b.Clear(0xFF0000FFu);
  b.FrameRectS({0, 0, 10, 10}, 0x66000000u);
  EXPECT_EQ(b.Pixel(0, 0), 0x66000000u);
  EXPECT_EQ(b.Pixel(9, 9), 0x66000000u);
  EXPECT_EQ(b.Pixel(5, 5), 0xFF0000FFu);
  b.FillRectTS({1, 1, 9, 9}, 0x80FFFFFFu);
  const TColor32 mid = b.Pixel(5, 5);
  EXPECT_EQ(AlphaComponent(mid), 255);
  EXPECT_NEAR(RedComponent(mid), 128, 2);
  EXPECT_EQ(BlueComponent(mid), 255);
}

TEST(TBitmap32, FillBlendsEveryChannelRoundedOverTranslucentPixels) {
  // Every premultiplied destination channel value under sources of several alphas: the packed blend
  // must give exactly source + round(destination * (255 - alpha) / 255) in each channel.
  TBitmap32 b(256, 4);
  QImage& image = b.Image();
  for (const TColor32 source : {0x01FFFFFFu, 0x40FF8000u, 0x80123456u, 0xC000FF00u, 0xFEFFFFFFu}) {
    for (int y = 0; y < 4; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int v = 0; v < 256; ++v) {
        // Premultiplied: colour channels never above alpha.
        const int a = y == 0 ? v : 255 - y * 40;
        line[v] = qRgba(std::min(v, a), std::min(255 - v, a), std::min(v / 2, a), a);
      }
    }
    const QImage before = image.copy();
    b.FillRectTS({0, 0, 256, 4}, source);
    const QRgb s = qPremultiply(source);
    const int ia = 255 - qAlpha(s);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 256; ++x) {
        const QRgb d = before.pixel(x, y);
        const QRgb expected =
            qRgba(qRed(s) + (qRed(d) * ia + 127) / 255, qGreen(s) + (qGreen(d) * ia + 127) / 255,
                  qBlue(s) + (qBlue(d) * ia + 127) / 255, qAlpha(s) + (qAlpha(d) * ia + 127) / 255);
        ASSERT_EQ(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x], expected)
            << std::hex << source << " over " << d;
      }
    }
  }
}

TEST(Gamma, TableFollowsThePowerLaw) {
  SetGamma(0.625);
  const auto& t = GammaTable();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[128], std::lround(255 * std::pow(128 / 255.0, 0.625)));
  EXPECT_GT(t[64], 64);
  SetGamma(1.0);
  EXPECT_EQ(GammaTable()[64], 64);
}

TEST(TAffineTransformation, RotationTurnsAnticlockwiseOnScreen) {
  TAffineTransformation t;
  t.Rotate(50, 50, 90);
  const QPointF p = t.Transform(QPointF(60, 50));  // right of the centre goes up
  EXPECT_NEAR(p.x(), 50, 1e-9);
  EXPECT_NEAR(p.y(), 40, 1e-9);
  const QPointF back = t.ReverseTransform(p);
  EXPECT_NEAR(back.x(), 60, 1e-9);
  EXPECT_NEAR(back.y(), 50, 1e-9);
}

TEST(TAffineTransformation, OperationsApplyInCallOrder) {
  TAffineTransformation t;
  t.Scale(2, 3);
  t.Translate(10, 20);
  const QPointF p = t.Transform(QPointF(1, 1));
  EXPECT_DOUBLE_EQ(p.x(), 12);
  EXPECT_DOUBLE_EQ(p.y(), 23);
}

TEST(Polygons, NonZeroFillsOverlapsEvenOddLeavesThemOpen) {
  // Two overlapping squares in one path.
  QPainterPath path;
  path.addRect(10, 10, 40, 40);
  path.addRect(30, 30, 40, 40);
  for (auto [mode, overlapFilled] :
       {std::pair{TPolyFillMode::Winding, true}, std::pair{TPolyFillMode::Alternate, false}}) {
    TBitmap32 b(100, 100);
    PolygonFS(b, path, clRed32, mode);
    EXPECT_EQ(b.Pixel(20, 20), clRed32);
    EXPECT_EQ(b.Pixel(60, 60), clRed32);
    EXPECT_EQ(b.Pixel(40, 40) == clRed32, overlapFilled);
    EXPECT_EQ(b.Pixel(90, 10), 0u);
  }
}

TEST(Polygons, StrokeOutlineHasTheWidthAndEnds) {
  const QPolygonF line{QPointF(20, 50), QPointF(80, 50)};
  TBitmap32 butt(100, 100);
  PolygonFS(butt, BuildPolyline(line, false, 6, TJoinStyle::Miter, TEndStyle::Butt), clBlack32,
            TPolyFillMode::Winding);
  EXPECT_EQ(butt.Pixel(50, 49), clBlack32);
  EXPECT_EQ(butt.Pixel(50, 52), clBlack32);
  EXPECT_EQ(butt.Pixel(50, 55), 0u);
  EXPECT_EQ(butt.Pixel(17, 50), 0u);  // butt ends stop at the points
  TBitmap32 round(100, 100);
  PolygonFS(round, BuildPolyline(line, false, 6, TJoinStyle::Round, TEndStyle::Round), clBlack32,
            TPolyFillMode::Winding);
  EXPECT_EQ(round.Pixel(18, 50), clBlack32);  // round ends reach past them
}

TEST(Polygons, DashesLeaveGaps) {
  TBitmap32 b(100, 20);
  PolygonFS(b,
            BuildDashedPolyline({QPointF(0, 10), QPointF(100, 10)}, false, 4, {10, 10}, TJoinStyle::Miter,
                                TEndStyle::Butt),
            clBlack32, TPolyFillMode::Winding);
  EXPECT_EQ(b.Pixel(5, 10), clBlack32);
  EXPECT_EQ(b.Pixel(15, 10), 0u);
  EXPECT_EQ(b.Pixel(25, 10), clBlack32);
}

TEST(Polygons, TransformedFillAndClipping) {
  TBitmap32 b(50, 50);
  TAffineTransformation t;
  t.Translate(100, 100);  // entirely outside: nothing drawn, nothing written out of range
  PolygonFS(b, QPolygonF({QPointF(0, 0), QPointF(20, 0), QPointF(20, 20)}), clRed32, TPolyFillMode::Winding,
            &t);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(b.Pixel(x, y), 0u);
  PolygonFS(b, QPolygonF({QPointF(-10, -10), QPointF(80, -10), QPointF(80, 80), QPointF(-10, 80)}), clRed32,
            TPolyFillMode::Winding);
  EXPECT_EQ(b.Pixel(0, 0), clRed32);
  EXPECT_EQ(b.Pixel(49, 49), clRed32);
}

TEST(TBitmap32, TextOutDrawsChineseInTheFallbackFont) {
  TBitmap32 b(200, 60);
  b.TextOut({0, 0, 200, 60}, QStringLiteral("双击可以添加文字描述"), QStringLiteral("微软雅黑"), 12,
            clBlack32, static_cast<int>(TTextFlag::WordBreak) | static_cast<int>(TTextFlag::VCenter));
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) inked += AlphaComponent(b.Pixel(x, y)) > 128 ? 1 : 0;
  EXPECT_GT(inked, 100);
}

TEST(TBitmap32, LoadRefusesUndecodableFiles) {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  TBitmap32 b(3, 3);
  EXPECT_FALSE(b.LoadFromFile(bad));
  EXPECT_EQ(b.Width(), 3);
  TBitmap32 src(5, 4);
  src.Clear(0x80FF8000u);
  const QString good = dir.filePath("good.png");
  ASSERT_TRUE(src.SaveToFile(good));
  ASSERT_TRUE(b.LoadFromFile(good));
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Pixel(2, 2), 0x80FF8000u);
}

TEST(TBitmap32, EditControlLeavesOutAPartlyVisibleLastLine) {
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(16);
  const int lineHeight = QFontMetrics(font).height();
  const TRect r{0, 0, 60, lineHeight + lineHeight / 2};
  auto inkBelowFirstLine = [&](int flags) {
    TBitmap32 b(60, r.Bottom);
    b.TextOut(r, QStringLiteral("HHHH HHHH HHHH"), QStringLiteral("微软雅黑"), 12, clBlack32, flags);
    int ink = 0;
    for (int y = lineHeight + 1; y < r.Bottom; ++y)
      for (int x = 0; x < 60; ++x) ink += AlphaComponent(b.Pixel(x, y)) > 0 ? 1 : 0;
    return ink;
  };
  const int wrap = static_cast<int>(TTextFlag::WordBreak);
  EXPECT_GT(inkBelowFirstLine(wrap), 0);
  EXPECT_EQ(inkBelowFirstLine(wrap | static_cast<int>(TTextFlag::EditControl)), 0);
}

namespace {

// Whether (x, y) lies on the 1-pixel outline of the half-open rectangle, in 64 bits.
bool OnFrame(qint64 x, qint64 y, const TRect& r) {
  const qint64 right = static_cast<qint64>(r.Right) - 1, bottom = static_cast<qint64>(r.Bottom) - 1;
  if (x < r.Left || x > right || y < r.Top || y > bottom) return false;
  return x == r.Left || x == right || y == r.Top || y == bottom;
}

}  // namespace

TEST(TBitmap32, FramesAndFillsPaintExactlyTheirPixelsOnTheBitmap) {
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    const char* Name;
    TRect R;
  };
  const Case cases[] = {
      {"inside", {2, 3, 9, 7}},
      {"one pixel", {4, 4, 5, 5}},
      {"far left", {-2000000000, 2, -1999999990, 8}},
      {"far right and below", {1000000000, 1000000000, 2000000000, 2000000000}},
      {"around the bitmap", {-2000000000, -2000000000, 2000000000, 2000000000}},
      {"as wide as int allows", {kMin, kMin, kMax, kMax}},
      {"left edge inside", {3, -2000000000, 2000000000, 2000000000}},
      {"bottom edge inside", {-2000000000, -2000000000, 2000000000, 6}},
      {"right edge on the last column", {-2000000000, 1, 10, 2000000000}},
      {"empty", {5, 5, 5, 9}},
      {"inverted", {kMax, kMax, kMin, kMin}},
  };
  for (const Case& c : cases) {
    TBitmap32 frame(10, 8);
    frame.FrameRectS(c.R, 0xFF112233u);
    TBitmap32 fill(10, 8);
    fill.FillRectTS(c.R, 0xFF445566u);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(frame.Pixel(x, y), OnFrame(x, y, c.R) ? 0xFF112233u : 0u) << c.Name << " " << x << "," << y;
        EXPECT_EQ(fill.Pixel(x, y), c.R.Contains(x, y) ? 0xFF445566u : 0u) << c.Name << " " << x << "," << y;
      }
    }
  }
}
