#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DrawingTestSupport.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DCloudRectItem.h"
#include "drawing/T2DEllipseItem.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/T2DRoundRectItem.h"
#include "persistence/ObjectMapper.h"
#include "platform/layers/TLayerCollection.h"

namespace {

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawObjectsInitialized(); }
  TLayerCollection View;
};

}  // namespace

TEST_F(ShapesTest, CloudScallopCountsAndRadii) {
  struct Case {
    float w, h;  // view size; the scallops sit on the rectangle shrunk by 15
    int nx, ny;
    double rx, ry;
  };
  const Case cases[] = {
      {80, 40, 2, 1, 12.5, 5}, {40, 40, 1, 1, 5, 5}, {30, 30, 1, 1, 0, 0}, {145, 95, 5, 3, 11.5, 10.833333}};
  for (const Case& c : cases) {
    const TFloatRect r{100, 200, 100 + c.w, 200 + c.h};
    const QPolygonF p = T2DCloudRectItem::BuildCloudPoints(r);
    ASSERT_EQ(p.size(), 14 * (c.nx + c.ny) + 1) << c.w << "x" << c.h;
    const double L = 115, T = 215, R = 100 + c.w - 15, B = 200 + c.h - 15;
    EXPECT_EQ(p[0], QPointF(L, T));
    EXPECT_EQ(p[7 * c.nx], QPointF(R, T));
    EXPECT_EQ(p[7 * (c.nx + c.ny)], QPointF(R, B));
    EXPECT_EQ(p[7 * (2 * c.nx + c.ny)], QPointF(L, B));
    // First top scallop: centre (L + rx, T), points at 24 degree steps.
    const double a = 24 * std::numbers::pi / 180;
    EXPECT_NEAR(p[1].x(), L + c.rx - c.rx * std::cos(a), 1e-4);
    EXPECT_NEAR(p[1].y(), T - c.rx * std::sin(a), 1e-4);
    // First right scallop.
    EXPECT_NEAR(p[7 * c.nx + 1].x(), R + c.ry * std::sin(a), 1e-4);
    EXPECT_NEAR(p[7 * c.nx + 1].y(), T + c.ry - c.ry * std::cos(a), 1e-4);
    // The last scallop on the left keeps all seven points and ends near P[0].
    EXPECT_NEAR(p.last().x(), L - c.ry * std::sin(7 * a), 1e-4);
  }
  EXPECT_TRUE(T2DCloudRectItem::BuildCloudPoints({0, 0, 5, 40}).isEmpty());  // shrunk width -25
}

TEST_F(ShapesTest, OutlineBandHitTests) {
  T2DRectangleItem rect(&View);
  T2DRoundRectItem round(&View);
  T2DCloudRectItem cloud(&View);
  for (T2DAffineItem* item : std::initializer_list<T2DAffineItem*>{&rect, &round, &cloud}) {
    item->SetLocation({0, 0, 100, 60});
    EXPECT_FALSE(item->HitTest(50, 30)) << item->ClassName().toStdString();
    EXPECT_TRUE(item->HitTest(10, 30));
    EXPECT_TRUE(item->HitTest(50, 50));
    EXPECT_TRUE(item->HitTest(104, 64));   // grip square
    EXPECT_TRUE(item->HitTest(110, -10));  // rotation zone at the top-right corner
    EXPECT_FALSE(item->HitTest(-1, 30));
  }
}

TEST_F(ShapesTest, EllipticBandHitTests) {
  T2DEllipseItem e(&View);
  e.SetLocation({0, 0, 130, 80});
  EXPECT_FALSE(e.HitTest(65, 40));
  EXPECT_TRUE(e.HitTest(3, 3));  // a corner lies outside the inner ellipse
  EXPECT_TRUE(e.HitTest(10, 40));
  EXPECT_FALSE(e.HitTest(30, 40));
  e.SetLocation({0, 0, 30, 30});  // inner ellipse empty: hit anywhere inside
  EXPECT_TRUE(e.HitTest(15, 15));
}

TEST_F(ShapesTest, RotatedHitTestMapsThePointBack) {
  T2DRectangleItem r(&View);
  r.SetLocation({0, 0, 100, 40});  // centre (50, 20)
  EXPECT_FALSE(r.HitTest(50, -20));
  r.SetAngle(90);  // now upright: x 30..70, y -30..70
  EXPECT_TRUE(r.HitTest(50, -25));
  EXPECT_FALSE(r.HitTest(95, 20));
  r.SetAngle(0);
  EXPECT_TRUE(r.Transformation().IsIdentity());
  EXPECT_TRUE(r.HitTest(95, 20));
}

TEST_F(ShapesTest, RotatingThereAndBackGivesTheSameDrawing) {
  T2DCloudRectItem c(&View);
  c.SetLocation({10, 10, 150, 100});
  c.SetThickness(3);
  TBitmap32 before(200, 200), after(200, 200);
  c.Paint(before);
  c.SetAngle(90);
  TBitmap32 rotated(200, 200);
  c.Paint(rotated);
  EXPECT_NE(rotated.ToImage(), before.ToImage());
  c.SetAngle(0);
  c.Paint(after);
  EXPECT_EQ(after.ToImage(), before.ToImage());
}

TEST_F(ShapesTest, EllipseVertexCount) {
  const QPolygonF p = T2DEllipseItem::BuildEllipsePoints({0, 0, 110, 60});  // rx 50, ry 25
  const int n = static_cast<int>(std::trunc(std::numbers::pi / std::acos(25 / 25.125)));
  ASSERT_EQ(p.size(), n);
  EXPECT_NEAR(p[0].x(), 105, 1e-9);  // starts at the rightmost point
  EXPECT_NEAR(p[0].y(), 30, 1e-9);
}

TEST_F(ShapesTest, PixelProbesOfTheShapes) {
  View.SetMapping({1, 1, 0, 0});
  struct Probe {
    int x, y;
    bool inked;
  };
  auto check = [](T2DAffineItem& item, std::initializer_list<Probe> probes) {
    item.SetThickness(3);
    item.SetPenColor("4278190335");  // blue
    TBitmap32 b(200, 140);
    item.Paint(b);
    for (const Probe& p : probes) {
      EXPECT_EQ(MaxAlphaNear(b, p.x, p.y) > 200, p.inked)
          << item.ClassName().toStdString() << " " << p.x << "," << p.y;
    }
  };
  T2DRectangleItem rect(&View);
  rect.SetLocation({20, 20, 180, 120});
  check(
      rect,
      {{23, 23, true}, {25, 70, true}, {100, 25, true}, {175, 115, true}, {100, 70, false}, {15, 70, false}});
  T2DRoundRectItem round(&View);
  round.SetLocation({20, 20, 180, 120});
  check(round, {{25, 70, true}, {23, 23, false}, {100, 25, true}});
  T2DEllipseItem ellipse(&View);
  ellipse.SetLocation({20, 20, 180, 120});
  check(ellipse, {{25, 70, true}, {175, 70, true}, {100, 25, true}, {30, 30, false}, {100, 70, false}});
  T2DCloudRectItem cloud(&View);
  cloud.SetLocation({20, 20, 180, 120});
  check(cloud, {{35, 35, true}, {100, 70, false}});
}

TEST_F(ShapesTest, ThicknessOfClosedShapesIsInViewPixels) {
  T2DRectangleItem rect(&View);
  rect.SetLocation({10, 10, 60, 60});
  View.SetMapping({2, 2, 0, 0});
  rect.SetTransformation();
  rect.SetThickness(1);
  TBitmap32 b(140, 140);
  rect.Paint(b);
  // The left side sits at 2 * 10 + 5 = 25 view pixels and stays one pixel wide.
  EXPECT_GT(MaxAlphaNear(b, 25, 60, 1), 100);
  EXPECT_EQ(AlphaComponent(b.Pixel(22, 60)), 0);
  EXPECT_EQ(AlphaComponent(b.Pixel(27, 60)), 0);
}

TEST_F(ShapesTest, VectorPenRecordsMovesOffsetsAndScales) {
  T2DAffineLineItem pen(&View);
  pen.SetLocation({10, 10, 10, 10});
  pen.DoMouseDown(&pen, TMouseButton::mbLeft, ssLeft, 10, 10);
  pen.DoMouseDown(&pen, TMouseButton::mbLeft, ssLeft, 10, 10);  // same point: recorded once
  EXPECT_EQ(pen.PointList()->Count(), 1);
  EXPECT_FALSE(pen.ShowSizeBox());
  pen.DoMouseMove(&pen, ssLeft, 40, 30);
  pen.DoMouseMove(&pen, ssLeft, 60, 10);
  EXPECT_EQ(pen.PointList()->Count(), 3);
  EXPECT_EQ(pen.Location(), (TFloatRect{10, 5, 65, 35}));
  pen.DoMouseUp(&pen, TMouseButton::mbLeft, 0, 60, 10);
  EXPECT_TRUE(pen.Inited());
  EXPECT_TRUE(pen.ShowSizeBox());
  EXPECT_EQ(pen.BaseWidth(), 55);
  EXPECT_EQ(pen.BaseHeight(), 30);
  pen.DoMouseMove(&pen, ssLeft, 90, 90);  // finished: no more points
  EXPECT_EQ(pen.PointList()->Count(), 3);

  TBitmap32 before(200, 200);
  pen.SetThickness(2);
  pen.Paint(before);
  EXPECT_GT(MaxAlphaNear(before, 25, 20, 1), 200);  // on the first segment

  const TFloatRect loc = pen.Location();
  pen.SetLocation({loc.Left + 30, loc.Top - 10, loc.Right + 30, loc.Bottom - 10});
  EXPECT_FLOAT_EQ(pen.OffsetX(), 30);
  EXPECT_FLOAT_EQ(pen.OffsetY(), -10);
  EXPECT_FLOAT_EQ(pen.PointList()->GetItem(1)->X(), 40);
  TBitmap32 moved(200, 200);
  pen.Paint(moved);
  EXPECT_GT(MaxAlphaNear(moved, 55, 10, 1), 200);  // the same stroke 30 right, 10 up
  EXPECT_LT(MaxAlphaNear(moved, 25, 20, 0), 50);

  // Saved and loaded, it is finished at once and draws the same.
  T2DAffineLineItem loaded(&View);
  ASSERT_TRUE(loaded.AssignFromJson(pen.GetJsonString()));
  loaded.UpdateorigValue();
  EXPECT_TRUE(loaded.Inited());
  EXPECT_EQ(loaded.PointList()->Count(), 3);
  EXPECT_FLOAT_EQ(loaded.OffsetX(), 30);
  loaded.SetThickness(2);
  TBitmap32 again(200, 200);
  loaded.Paint(again);
  EXPECT_EQ(again.ToImage(), moved.ToImage());
}

TEST_F(ShapesTest, RotationFollowsAScrolledView) {
  T2DRectangleItem r(&View);
  r.SetLocation({0, 0, 100, 40});
  r.SetAngle(90);
  EXPECT_TRUE(r.HitTest(50, -25));
  View.SetMapping({1, 1, 200, 100});  // scrolled: everything moves by (200, 100)
  EXPECT_TRUE(r.HitTest(250, 75));
  EXPECT_FALSE(r.HitTest(50, -25));
}
