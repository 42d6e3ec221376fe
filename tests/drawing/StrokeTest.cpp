#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "DrawingTestSupport.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/T2DLineItem.h"
#include "persistence/ObjectMapper.h"

namespace {

class TZoomedHost : public T2DLayerBase {
 public:
  float Zoom = 2.0f;
  float GetScale() const override { return Zoom; }
};

// The rectangle-based selection of a drawing object, through a minimal concrete object.
class TBoxObject : public T2DDrawObject {
 public:
  using T2DDrawObject::T2DDrawObject;
  void Paint(TBitmap32&) const override {}
};

class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawObjectsInitialized(); }
};

}  // namespace

TEST_F(StrokeTest, PrepareOnEmptyAndOnePoint) {
  T2DLineItem stroke;
  int minX, maxX, minY, maxY;
  EXPECT_TRUE(stroke.Prepare(minX, maxX, minY, maxY).isEmpty());
  EXPECT_EQ(minX, std::numeric_limits<int>::max());
  EXPECT_EQ(minY, std::numeric_limits<int>::max());
  EXPECT_EQ(maxX, -std::numeric_limits<int>::max());
  EXPECT_EQ(maxY, -std::numeric_limits<int>::max());

  stroke.SetThickness(3);
  stroke.AddPoint(10.4f, 20.6f);
  const QPolygonF pts = stroke.Prepare(minX, maxX, minY, maxY);
  ASSERT_EQ(pts.size(), 1);
  EXPECT_FLOAT_EQ(pts[0].x(), 10.4f);
  EXPECT_EQ(minX, 5);
  EXPECT_EQ(maxX, 15);
  EXPECT_EQ(minY, 16);
  EXPECT_EQ(maxY, 26);
}

TEST_F(StrokeTest, PenStyleComesFromTheHost) {
  T2DLayerBase host;
  host.PenStyte()->SetPenColor(PC_Red);
  host.PenStyte()->SetPenThickness(PT_Two);
  T2DLineItem stroke(&host);
  stroke.SetCurPenStyte();
  EXPECT_EQ(stroke.Thickness(), 3);
  EXPECT_EQ(stroke.PenColor(), "4294901760");
  host.PenStyte()->SetPenColor(PC_Green);
  host.PenStyte()->SetPenThickness(PT_Three);
  stroke.SetCurPenStyte();
  EXPECT_EQ(stroke.Thickness(), 6);
  EXPECT_EQ(stroke.PenColor(), "4278220032");
}

TEST_F(StrokeTest, HostDefaults) {
  T2DLayerBase host;
  EXPECT_FLOAT_EQ(host.Scale(), 1.0f);
  EXPECT_EQ(host.EraserRadius(), 5);
  EXPECT_EQ(host.LayerColor(), Color32(84, 170, 236, 125));
  EXPECT_EQ(host.Selection(), nullptr);
}

TEST_F(StrokeTest, PixelStrokeIsNeverSelectable) {
  T2DLineItem stroke;
  stroke.StartDraw(0, 0);
  stroke.DoDraw(50, 50);
  for (auto [x, y] : {std::pair{0, 0}, {25, 25}, {50, 50}, {-3, -3}}) EXPECT_FALSE(stroke.MouseSelect(x, y));
}

TEST_F(StrokeTest, SelectionAndGripSquares) {
  TBoxObject box;
  box.StartDraw(10, 10);
  box.DoDraw(50, 30);
  struct Case {
    int x, y;
    bool selected;
    T2DSizeGrip grip;
  };
  const Case cases[] = {
      {30, 20, true, sgNone}, {6, 6, true, sgStart},   {5, 5, true, sgStart},   {4, 4, false, sgNone},
      {53, 33, true, sgEnd},  {54, 34, true, sgEnd},   {55, 35, false, sgNone}, {45, 25, true, sgEnd},
      {53, 20, true, sgNone}, {54, 20, false, sgNone}, {14, 14, true, sgStart}, {15, 15, true, sgNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.MouseSelect(c.x, c.y), c.selected) << c.x << "," << c.y;
    EXPECT_EQ(box.MouseInSizeGrip(c.x, c.y), c.grip) << c.x << "," << c.y;
  }
}

TEST_F(StrokeTest, ZoomIndependentValuesFollowTheHostScale) {
  TZoomedHost host;
  TBoxObject box(&host);
  box.StartDraw(20, 40);
  box.DoDraw(61, 81);
  EXPECT_FLOAT_EQ(box.origStartX, 10);
  EXPECT_FLOAT_EQ(box.origEndX, 30.5f);
  box.IsSaveState = true;
  EXPECT_EQ(box.GetEndX(), 30);  // 30.5 rounds to even
  EXPECT_EQ(box.GetEndY(), 40);
  box.IsSaveState = false;
  box.MouseDrag(2, 4);
  EXPECT_EQ(box.GetStartX(), 22);
  EXPECT_FLOAT_EQ(box.origStartY, 22);
  host.Zoom = 4;
  box.UpdateScale();
  EXPECT_EQ(box.GetStartX(), 44);
  EXPECT_EQ(box.GetEndY(), 170);
  box.MouseChageSize(sgEnd, 1, 1);
  EXPECT_EQ(box.GetEndX(), 127);
  EXPECT_FLOAT_EQ(box.origEndX, 31.5f);  // untouched by a size change
}

TEST_F(StrokeTest, PointListReadsCopiesAndWritingAppends) {
  T2DLineItem stroke;
  stroke.AddPoint(1, 2);
  stroke.AddPoint(3.5f, 4);
  const QString first = ObjectToJson(&stroke);
  const QString second = ObjectToJson(&stroke);
  EXPECT_EQ(first, second);
  EXPECT_EQ(stroke.GetPointList()->Count(), 2);
  EXPECT_TRUE(first.contains("\"pointlist\":\"{\\\"collearray\\\":[{\\\"x\\\":1.,\\\"y\\\":2.}"))
      << first.toStdString();

  T2DLineItem other;
  other.AddPoint(9, 9);
  ASSERT_TRUE(JsonToObject("T2DLineItem", first, other));
  ASSERT_EQ(other.Count(), 3);
  EXPECT_FLOAT_EQ(other.GetItems(0)->X(), 9);
  EXPECT_FLOAT_EQ(other.GetItems(2)->X(), 3.5f);
  other.Clear();
  EXPECT_EQ(other.Count(), 0);
}

TEST_F(StrokeTest, JsonKeysOfAStroke) {
  T2DLineItem stroke;
  QStringList keys;
  for (const TPropInfo& p : stroke.ClassInfo().Properties) keys << p.Key;
  EXPECT_EQ(keys, QStringList({"updatetime", "thickness", "startx", "starty", "endx", "endy", "pencolor",
                               "pointlist"}));
  EXPECT_TRUE(ObjectToJson(&stroke).contains("\"pencolor\":\"4294901760\""));
}

TEST_F(StrokeTest, PaintDrawsARoundDotButPreparedSinglePointDrawsNothing) {
  T2DLineItem stroke;
  stroke.SetThickness(6);
  stroke.AddPoint(20, 20);
  TBitmap32 b(40, 40);
  stroke.PaintWidthPreparePoints(b, QPolygonF({QPointF(20, 20)}));
  EXPECT_EQ(InkedPixels(b, QRect(0, 0, 40, 40)), 0);
  stroke.Paint(b);
  EXPECT_EQ(b.Pixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(20, 22), 0xFFFF0000u);  // about Thickness + 1 across
  EXPECT_EQ(b.Pixel(20, 26), 0u);
}

TEST_F(StrokeTest, StrokeSelfOverlapsStayFilled) {
  T2DLineItem stroke;
  stroke.SetThickness(6);
  for (auto [x, y] : {std::pair{10, 10}, {50, 50}, {50, 10}, {10, 50}}) stroke.AddPoint(x, y);
  TBitmap32 b(60, 60);
  stroke.Paint(b);
  EXPECT_EQ(b.Pixel(30, 30), 0xFFFF0000u);  // where the two diagonals cross
  EXPECT_EQ(b.Pixel(30, 45), 0u);
}

// A stroke is the set of points within (Thickness + 1) / 2 of its polyline, with round ends, its
// self-overlaps filled: every pixel wholly inside is fully inked, every pixel wholly outside untouched.
TEST_F(StrokeTest, StrokeIsTheRoundCappedBandAroundItsPoints) {
  const auto distance = [](const QPointF& P, const QPolygonF& ALine) {
    double best = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i + 1 < ALine.size(); ++i) {
      const QPointF a = ALine[i], d = ALine[i + 1] - a;
      const double len2 = QPointF::dotProduct(d, d);
      const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(P - a, d) / len2, 0.0, 1.0) : 0.0;
      const QPointF q = a + t * d;
      best = std::min(best, std::hypot(P.x() - q.x(), P.y() - q.y()));
    }
    return best;
  };
  const struct {
    const char* Name;
    QPolygonF Points;
  } shapes[] = {
      {"segment", QPolygonF({QPointF(10.3, 20.7), QPointF(52.6, 31.2)})},
      {"short step", QPolygonF({QPointF(30, 30), QPointF(33, 31)})},
      {"zigzag",
       QPolygonF({QPointF(5, 60), QPointF(30, 10), QPointF(34, 60), QPointF(38, 12), QPointF(70, 58)})},
      {"crossing", QPolygonF({QPointF(10, 10), QPointF(60, 60), QPointF(60, 10), QPointF(10, 60)})},
      {"back on itself", QPolygonF({QPointF(10, 40), QPointF(60, 40), QPointF(20, 40.5)})},
  };
  for (const auto& shape : shapes) {
    for (const int thickness : {1, 2, 3, 6, 13}) {
      SCOPED_TRACE(testing::Message() << shape.Name << " thickness " << thickness);
      T2DLineItem stroke;
      stroke.SetThickness(thickness);
      TBitmap32 b(80, 80);
      stroke.PaintWidthPreparePoints(b, shape.Points);
      const double r = (thickness + 1) / 2.0;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
          // The nearest and farthest distance over the pixel, from a 5 x 5 grid across it.
          double nearest = std::numeric_limits<double>::max(), farthest = 0;
          for (int sy = 0; sy <= 4; ++sy)
            for (int sx = 0; sx <= 4; ++sx) {
              const double d = distance(QPointF(x + sx / 4.0, y + sy / 4.0), shape.Points);
              nearest = std::min(nearest, d);
              farthest = std::max(farthest, d);
            }
          const int alpha = AlphaComponent(b.Pixel(x, y));
          if (farthest < r - 0.1) ASSERT_EQ(alpha, 255) << x << "," << y;
          if (nearest > r + 0.3) ASSERT_EQ(alpha, 0) << x << "," << y;
        }
    }
  }
}

TEST_F(StrokeTest, FocusFrameAndGripDot) {
  TBoxObject box;
  box.StartDraw(20, 20);
  box.DoDraw(60, 40);
  TBitmap32 b(100, 100);
  box.DrawFocusRect(b);
  EXPECT_GT(MaxAlphaNear(b, 16, 30, 1), 200);  // left side at L - 4
  EXPECT_EQ(b.Pixel(40, 30), 0u);
  EXPECT_EQ(b.Pixel(16, 30) & 0x00FFFFFFu, 0x0000F6FFu);
  TBitmap32 g(100, 100);
  box.DrawSizeGrip(g);
  EXPECT_EQ(g.Pixel(60, 40), 0xFF00F6FFu);
  EXPECT_EQ(g.Pixel(67, 40), 0u);
}

TEST_F(StrokeTest, TileFlushDrawsWhatOneBigFlushDraws) {
  T2DLineItem stroke;
  stroke.SetThickness(3);
  QPolygonF pts;
  for (int i = 0; i < 200; ++i) pts.append(QPointF(5 + i * 0.9, 60 + 45 * std::sin(i / 12.0)));
  TBitmap32 whole(192, 128);
  stroke.PaintWidthPreparePoints(whole, pts);
  for (int ty = 0; ty < 2; ++ty) {
    for (int tx = 0; tx < 3; ++tx) {
      TBitmap32 tile(64, 64);
      stroke.PaintWidthPreparePoints(tile, pts.translated(-tx * 64, -ty * 64));
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          ASSERT_NEAR(AlphaComponent(tile.Pixel(x, y)), AlphaComponent(whole.Pixel(tx * 64 + x, ty * 64 + y)),
                      2)
              << tx << "," << ty << " " << x << "," << y;
        }
    }
  }
}
