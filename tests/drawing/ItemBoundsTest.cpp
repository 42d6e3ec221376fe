#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "DrawingTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/ItemBounds.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DCloudRectItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextEllipseItem.h"
#include "drawing/T2DTextRoundRectItem.h"
#include "platform/layers/TLayerCollection.h"

using namespace sketra::drawing;

namespace {

class ItemBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawObjectsInitialized(); }
  TLayerCollection View;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(ItemBoundsTest, FieldsAtTheLimitsPassAndBeyondThemAreNamed) {
  struct Case {
    const char* Name;
    T2DDrawStyte Kind;
    std::function<void(T2DDrawObjectItem&)> Set;
    QString Field;  // empty: within the limits
  };
  auto stroke = [](T2DDrawObjectItem& i) -> T2DAffineLineItem& {
    return dynamic_cast<T2DAffineLineItem&>(i);
  };
  auto text = [](T2DDrawObjectItem& i) -> T2DShrinkItem& { return dynamic_cast<T2DShrinkItem&>(i); };
  auto picture = [](T2DDrawObjectItem& i) -> T2DPictureItem& { return dynamic_cast<T2DPictureItem&>(i); };
  const Case cases[] = {
      {"plain", DS_CloudRect, [](auto&) {}, ""},
      {"edges at the limits", DS_CloudRect,
       [](T2DDrawObjectItem& i) {
         i.InitLeft = i.InitTop = -1000000;
         i.InitRight = i.InitBottom = 1000000;
         i.SetThickness(100);
       },
       ""},
      {"left", DS_Rectangle, [](T2DDrawObjectItem& i) { i.InitLeft = -1000001; }, "Left -1000001"},
      {"top", DS_Ellipse, [](T2DDrawObjectItem& i) { i.InitTop = -2147483647 - 1; }, "Top -2147483648"},
      {"right", DS_CloudRect, [](T2DDrawObjectItem& i) { i.InitRight = 2147483647; }, "Right 2147483647"},
      {"bottom", DS_TextEllipse, [](T2DDrawObjectItem& i) { i.InitBottom = 1000001; }, "Bottom 1000001"},
      {"thickness", DS_Straight, [](T2DDrawObjectItem& i) { i.SetThickness(101); }, "Thickness 101"},
      {"negative thickness", DS_Arrow, [](T2DDrawObjectItem& i) { i.SetThickness(-1); }, "Thickness -1"},
      {"text width", DS_ColorText, [&](T2DDrawObjectItem& i) { text(i).SetWidth(2000001); }, "Width 2000001"},
      {"text height not a number", DS_TextRoundRect, [&](T2DDrawObjectItem& i) { text(i).SetHeight(kNaN); },
       "Height nan"},
      {"picture size at the limits", DS_Picture,
       [&](T2DDrawObjectItem& i) {
         picture(i).SetWidth(2000000);
         picture(i).SetHeight(-2000000);
       },
       ""},
      {"picture width infinite", DS_Picture, [&](T2DDrawObjectItem& i) { picture(i).SetWidth(kInf); },
       "Width inf"},
      {"stroke at the limits", DS_AffineLine,
       [&](T2DDrawObjectItem& i) {
         T2DAffineLineItem& s = stroke(i);
         s.SetOffsetX(-2000000);
         s.SetOffsetY(2000000);
         s.SetBaseWidth(2000000);
         s.SetBaseHeight(-2000000);
         for (int k = 0; k < MaxStrokePoints; ++k)
           s.PointList()->Add(std::make_unique<TLinePoint>(k % 2 ? 1000000.0f : -1000000.0f, 0.0f));
       },
       ""},
      {"stroke offset infinite", DS_AffineLine, [&](T2DDrawObjectItem& i) { stroke(i).SetOffsetX(-kInf); },
       "OffsetX -inf"},
      {"stroke offset not a number", DS_AffineLine, [&](T2DDrawObjectItem& i) { stroke(i).SetOffsetY(kNaN); },
       "OffsetY nan"},
      {"stroke base width", DS_AffineLine, [&](T2DDrawObjectItem& i) { stroke(i).SetBaseWidth(2000001); },
       "BaseWidth 2000001"},
      {"stroke base height", DS_AffineLine, [&](T2DDrawObjectItem& i) { stroke(i).SetBaseHeight(-2000001); },
       "BaseHeight -2000001"},
      {"stroke point", DS_AffineLine,
       [&](T2DDrawObjectItem& i) { stroke(i).PointList()->Add(std::make_unique<TLinePoint>(0.0f, 1e7f)); },
       "PointList Y 10000000"},
      {"stroke point not a number", DS_AffineLine,
       [&](T2DDrawObjectItem& i) { stroke(i).PointList()->Add(std::make_unique<TLinePoint>(kNaN, 0.0f)); },
       "PointList X nan"},
      {"stroke too long", DS_AffineLine,
       [&](T2DDrawObjectItem& i) {
         for (int k = 0; k <= MaxStrokePoints; ++k)
           stroke(i).PointList()->Add(std::make_unique<TLinePoint>(0.0f, 0.0f));
       },
       "PointList count 100001"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<T2DDrawObjectItem> item = CreateDrawObjectItem(c.Kind, &View);
    ASSERT_TRUE(item) << c.Name;
    c.Set(*item);
    EXPECT_EQ(ItemOutOfBounds(*item), c.Field) << c.Name;
    EXPECT_EQ(ItemWithinBounds(*item), c.Field.isEmpty()) << c.Name;
  }
}

TEST_F(ItemBoundsTest, ACloudAsWideAsIntAllowsIsRefusedAndBuildsABoundedOutline) {
  T2DCloudRectItem cloud(&View);
  ASSERT_TRUE(cloud.AssignFromJson(
      R"({"thickness":2,"pencolor":"4294901760","left":0,"top":0,"right":2147483647,"bottom":2147483647,"angle":0})"));
  EXPECT_EQ(ItemOutOfBounds(cloud), QStringLiteral("Right 2147483647"));

  // Should such a rectangle reach the drawing code anyway, its outline stays whole and bounded.
  constexpr qsizetype kMaxPoints = 14 * (16384 + 16384) + 1;
  const TFloatRect rects[] = {{0, 0, 2147483647.0f, 2147483647.0f}, {0, 0, 1e8f, 1e8f}, {-1e8f, 0, 1e8f, 40}};
  for (const TFloatRect& r : rects) {
    const QPolygonF p = T2DCloudRectItem::BuildCloudPoints(r);
    ASSERT_GT(p.size(), 0) << r.Right;
    EXPECT_LE(p.size(), kMaxPoints) << r.Right;
    EXPECT_EQ(p[0], QPointF(r.Left + 15, r.Top + 15));
    EXPECT_EQ(p.size() % 14, 1);
  }
  const QPolygonF wide = T2DCloudRectItem::BuildCloudPoints({0, 0, 1e8f, 1e8f});
  ASSERT_EQ(wide.size(), kMaxPoints);
  EXPECT_EQ(wide[7 * 16384], QPointF(1e8f - 15, 15));
  EXPECT_TRUE(T2DCloudRectItem::BuildCloudPoints({kNaN, 0, 100, 100}).isEmpty());
}

TEST_F(ItemBoundsTest, AWideEllipseCalloutTracesABoundedArcOfTheFullSize) {
  for (int t = FTLeftTop; t <= FTTopLeft; ++t) {
    const auto f = T2DTextEllipseItem::BuildFrame({0, 0, 1e8f, 1e8f}, static_cast<TFrameType>(t));
    EXPECT_LE(f.N, 2 * 32768 + 2) << t;
    EXPECT_EQ(f.Outline.size(), static_cast<size_t>(4 * f.N - 20)) << t;
    ASSERT_EQ(f.Quarter.size(), static_cast<size_t>(f.N)) << t;
    // The frame is the rectangle grown by a fifth each way: semi-axes of 7e7.
    EXPECT_NEAR(f.Quarter.front().y(), 7e7, f.StepY) << t;
    EXPECT_NEAR(f.Quarter.back().x(), 7e7, f.StepX) << t;
    EXPECT_EQ(f.Quarter.back().y(), 0) << t;
  }
  const auto flat = T2DTextEllipseItem::BuildFrame({0, 0, 1e8f, 20}, FTLeftTop);
  EXPECT_EQ(flat.StepY, 1);
  EXPECT_EQ(flat.Quarter.front(), QPoint(0, 14));
}

TEST_F(ItemBoundsTest, TextBoxesFarWiderThanTheViewPaintOnlyWhatTheViewShows) {
  // 2e9 pixels: the frame's unclipped edges alone would be four billion pixels.
  std::unique_ptr<T2DDrawObjectItem> colorText = CreateDrawObjectItem(DS_ColorText, &View);
  std::unique_ptr<T2DDrawObjectItem> roundCallout = CreateDrawObjectItem(DS_TextRoundRect, &View);
  for (T2DDrawObjectItem* item : {colorText.get(), roundCallout.get()}) {
    item->SetLocation({10, 10, 2e9f, 2e9f});
    TBitmap32 b(64, 48);
    item->Paint(b);
    EXPECT_NE(b.Pixel(10, 30), 0u) << item->ClassName().toStdString();  // the box's left edge
    EXPECT_NE(b.Pixel(40, 10), 0u) << item->ClassName().toStdString();  // and its top
  }
}
