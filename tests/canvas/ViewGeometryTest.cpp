#include <gtest/gtest.h>

#include "canvas/TViewGeometry.h"
#include "platform/layers/TLayerCollection.h"

namespace {

TViewGeometry Geometry(int APictureW, int APictureH, int AViewW, int AViewH, double AScale,
                       double AScrollX = 0, double AScrollY = 0) {
  TViewGeometry g;
  g.SetPictureSize(APictureW, APictureH);
  g.SetViewSize(AViewW, AViewH);
  g.SetScale(AScale);
  g.SetScrollPosition(AScrollX, AScrollY);
  return g;
}

}  // namespace

TEST(ViewGeometry, ScrollBarsShowExactlyWhenTheZoomedPictureOverflows) {
  struct Case {
    int PictureW, PictureH, ViewW, ViewH;
    double Scale;
    int HRange, VRange;
    bool HVisible, VVisible;
  };
  const Case cases[] = {
      {1000, 800, 1000, 800, 1.0, 1000, 800, false, false},  // fits exactly
      {1001, 800, 1000, 800, 1.0, 1001, 800, true, false},   // one pixel too wide
      {1000, 801, 1000, 800, 1.0, 1000, 801, false, true},   // one pixel too tall
      {600, 400, 1000, 800, 2.0, 1200, 800, true, false},    // zoomed in past the width only
      {4000, 4000, 1000, 800, 0.25, 1000, 1000, false, true},
      {333, 333, 250, 249, 0.75, 250, 250, false, true},   // 249.75 rounds to the page and past it
      {300, 200, 1000, 800, 1.0, 300, 200, false, false},  // picture smaller than the view
      {0, 0, 1000, 800, 4.0, 0, 0, false, false},          // no picture
      {500, 500, 0, 0, 1.0, 500, 500, true, true},         // no view yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PictureW << "x" << c.PictureH << " in " << c.ViewW << "x" << c.ViewH
                                    << " at " << c.Scale);
    const TViewGeometry g = Geometry(c.PictureW, c.PictureH, c.ViewW, c.ViewH, c.Scale);
    const TViewScrollBar h = g.HorzScrollBar();
    const TViewScrollBar v = g.VertScrollBar();
    EXPECT_EQ(h.Range, c.HRange);
    EXPECT_EQ(v.Range, c.VRange);
    EXPECT_EQ(h.PageSize, c.ViewW);
    EXPECT_EQ(v.PageSize, c.ViewH);
    EXPECT_EQ(h.Visible, c.HVisible);
    EXPECT_EQ(v.Visible, c.VVisible);
    EXPECT_EQ(g.HScrollVisible(), c.HVisible);
    EXPECT_EQ(g.VScrollVisible(), c.VVisible);
    EXPECT_EQ(h.Step, 30);
  }
}

TEST(ViewGeometry, ScrollingStaysBetweenTheTopLeftAndTheFarEnd) {
  struct Case {
    int PictureW, PictureH, ViewW, ViewH;
    double Scale, FromX, FromY, DX, DY, ToX, ToY;
  };
  const Case cases[] = {
      {1000, 800, 400, 300, 1.0, 0, 0, 50, 70, 50, 70},          // inside the range
      {1000, 800, 400, 300, 1.0, 550, 450, 100, 100, 600, 500},  // stops at the far end
      {1000, 800, 400, 300, 1.0, 30, 20, -100, -100, 0, 0},      // stops at the top-left
      {1000, 800, 400, 300, 2.0, 1500, 1200, 100, 100, 1600, 1300},
      {1000, 800, 400, 300, 0.25, 0, 0, 10, 10, 0, 0},       // zoomed out below the view: no travel
      {300, 200, 400, 300, 1.0, 0, 0, 25, 25, 0, 0},         // picture smaller than the view
      {300, 800, 400, 300, 1.0, 0, 0, 25, 25, 0, 25},        // narrow but tall: scrolls down only
      {1000, 800, 400, 300, 1.0, 900, 900, 0, 0, 600, 500},  // a view that grew pulls it back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PictureW << "x" << c.PictureH << " at " << c.Scale << " from "
                                    << c.FromX << "," << c.FromY << " by " << c.DX << "," << c.DY);
    const TViewGeometry g = Geometry(c.PictureW, c.PictureH, c.ViewW, c.ViewH, c.Scale, c.FromX, c.FromY);
    const QPointF to = g.ScrolledBy(c.DX, c.DY);
    EXPECT_DOUBLE_EQ(to.x(), c.ToX);
    EXPECT_DOUBLE_EQ(to.y(), c.ToY);
    // Taking the position is the caller's: the query leaves it alone.
    EXPECT_DOUBLE_EQ(g.ScrollX(), c.FromX);
    EXPECT_DOUBLE_EQ(g.ScrollY(), c.FromY);
    if (c.DX == 0 && c.DY == 0) {
      EXPECT_EQ(g.ClampedScroll(), to);
    }
  }
}

TEST(ViewGeometry, LayoutCentresTheZoomedPictureOrGoesToTheTopLeft) {
  struct Case {
    int PictureW, PictureH, ViewW, ViewH;
    double Scale;
    bool Centre;
    double X, Y;
  };
  const Case cases[] = {
      {1000, 800, 400, 300, 1.0, true, 300, 250},
      {1000, 800, 400, 300, 1.0, false, 0, 0},
      {1000, 800, 400, 300, 2.0, true, 800, 650},
      {1001, 800, 400, 300, 1.0, true, 300.5, 250},  // half a pixel stays: the mapping uses it as is
      {300, 200, 400, 300, 1.0, true, 0, 0},         // smaller: the mapping centres, not the scroll
      {300, 800, 400, 300, 1.0, true, 0, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PictureW << "x" << c.PictureH << " at " << c.Scale
                                    << (c.Centre ? " centred" : " top-left"));
    TViewGeometry g = Geometry(c.PictureW, c.PictureH, c.ViewW, c.ViewH, c.Scale, 17, 23);
    g.SetIsCenter(c.Centre);
    const QPointF p = g.LayoutScroll();
    EXPECT_DOUBLE_EQ(p.x(), c.X);
    EXPECT_DOUBLE_EQ(p.y(), c.Y);
  }
}

TEST(ViewGeometry, MapsThePictureIntoTheViewAsTheLayersDo) {
  struct Case {
    int PictureW, PictureH, ViewW, ViewH;
    double Scale, ScrollX, ScrollY;
    TFloatRect Rect;
  };
  const Case cases[] = {
      {600, 400, 1000, 1000, 1.0, 0, 0, {200, 300, 800, 700}},    // centred both ways
      {600, 400, 1000, 1000, 1.0, 50, 70, {200, 300, 800, 700}},  // a smaller picture ignores the scroll
      {1000, 1000, 400, 300, 1.0, 50, 70, {-50, -70, 950, 930}},  // larger: scrolled
      {2000, 100, 400, 300, 0.5, 30, 99, {-30, 125, 970, 175}},   // wide and short: one axis each
      {100, 50, 400, 300, 2.0, 0, 0, {100, 100, 300, 200}},       // zoomed in, still smaller
      {300, 200, 400, 300, 1.0, 0, 0, {50, 50, 350, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PictureW << "x" << c.PictureH << " at " << c.Scale << " scrolled "
                                    << c.ScrollX << "," << c.ScrollY);
    const TViewGeometry g = Geometry(c.PictureW, c.PictureH, c.ViewW, c.ViewH, c.Scale, c.ScrollX, c.ScrollY);
    EXPECT_EQ(g.PictureViewRect(), c.Rect);
    // The view's layers map through the same offsets.
    TLayerCollection layers;
    layers.SetViewport(c.ViewW, c.ViewH, c.PictureW, c.PictureH, c.Scale, c.ScrollX, c.ScrollY);
    const TViewMapping m = g.Mapping();
    EXPECT_DOUBLE_EQ(m.ScaleX, layers.Mapping().ScaleX);
    EXPECT_DOUBLE_EQ(m.ScaleY, layers.Mapping().ScaleY);
    EXPECT_DOUBLE_EQ(m.OffsetX, layers.Mapping().OffsetX);
    EXPECT_DOUBLE_EQ(m.OffsetY, layers.Mapping().OffsetY);
    // The picture's corners come back from the view.
    const QPointF tl = g.ControlToBitmap(static_cast<int>(c.Rect.Left), static_cast<int>(c.Rect.Top));
    EXPECT_DOUBLE_EQ(tl.x(), 0);
    EXPECT_DOUBLE_EQ(tl.y(), 0);
    const QPointF br = g.ControlToBitmap(static_cast<int>(c.Rect.Right), static_cast<int>(c.Rect.Bottom));
    EXPECT_DOUBLE_EQ(br.x(), c.PictureW);
    EXPECT_DOUBLE_EQ(br.y(), c.PictureH);
  }
}

TEST(ViewGeometry, ThumbPercentagesRunFromZeroAtTheStartToAHundredAtTheEnd) {
  // 1000 x 800 in 400 x 300: 600 and 500 pixels of travel.
  TViewGeometry g = Geometry(1000, 800, 400, 300, 1.0);
  struct Case {
    double ScrollX, ScrollY, HPercent, VPercent;
  };
  const Case cases[] = {{0, 0, 0, 0}, {600, 500, 100, 100}, {150, 250, 25, 50}, {600, 0, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scrolled " << c.ScrollX << "," << c.ScrollY);
    g.SetScrollPosition(c.ScrollX, c.ScrollY);
    g.SyncPercents();
    EXPECT_DOUBLE_EQ(g.HorzScrollBar().Percent, c.HPercent);
    EXPECT_DOUBLE_EQ(g.VertScrollBar().Percent, c.VPercent);
    EXPECT_EQ(g.HorzScrollBar().Position, static_cast<int>(c.ScrollX));
  }
  // A bar without travel reads 0 wherever the position was left.
  TViewGeometry fits = Geometry(300, 200, 400, 300, 1.0, 40, 40);
  fits.SyncPercents();
  EXPECT_EQ(fits.HorzScrollBar().Percent, 0);
  EXPECT_EQ(fits.VertScrollBar().Percent, 0);
}

TEST(ViewGeometry, AThumbMovedToAPercentageGivesAWholePositionWithinTheTravel) {
  // 1201 x 800 in 1000 x 300: 201 pixels of horizontal travel, 500 vertical.
  const TViewGeometry g = Geometry(1201, 800, 1000, 300, 1.0);
  struct Case {
    bool Vertical;
    double Percent, Position;
  };
  const Case cases[] = {
      {false, 0, 0},     {false, 100, 201}, {false, 25, 50},  // 50.25 rounds to a whole pixel
      {false, 150, 201}, {false, -10, 0},   {true, 0, 0},    {true, 100, 500}, {true, 33, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Vertical ? "vertical " : "horizontal ") << c.Percent << "%");
    EXPECT_DOUBLE_EQ(g.PercentPosition(c.Vertical, c.Percent), c.Position);
  }
  // No travel: every percentage is the start.
  const TViewGeometry fits = Geometry(300, 200, 400, 300, 1.0);
  EXPECT_EQ(fits.PercentPosition(false, 100), 0);
  EXPECT_EQ(fits.PercentPosition(true, 50), 0);
  // The thumb keeps the percentage as the user left it, even past the end.
  TViewGeometry moved = g;
  moved.SetPercent(false, 150);
  moved.SetPercent(true, 40);
  EXPECT_EQ(moved.HorzScrollBar().Percent, 150);
  EXPECT_EQ(moved.VertScrollBar().Percent, 40);
  EXPECT_EQ(moved.ScrollX(), 0) << "the position is the caller's to set";
}

TEST(ViewGeometry, ZoomStepsStopAtBothEndsOfTheTable) {
  TViewGeometry g;
  EXPECT_EQ(g.ScaleIndex(), 3);
  EXPECT_EQ(TViewGeometry::ScaleTable[static_cast<size_t>(g.ScaleIndex())], 1.0);
  struct Case {
    int From;
    bool Down;
    int To;
  };
  const Case cases[] = {{0, true, 0},  {0, false, 1}, {3, true, 2},
                        {3, false, 4}, {6, false, 6}, {6, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << (c.Down ? " down" : " up"));
    g.SetScaleIndex(c.From);
    EXPECT_EQ(g.StepScaleIndex(c.Down), c.To);
    EXPECT_EQ(g.ScaleIndex(), c.From) << "stepping is a query";
  }
  for (const int bad : {-1, 7, 100}) {
    EXPECT_FALSE(TViewGeometry::IsScaleIndex(bad));
    g.SetScaleIndex(bad);
    EXPECT_EQ(g.ScaleIndex(), 6);
  }
  // Only a positive scale is taken; a negative view size is an empty view.
  g.SetScale(2);
  for (const double bad : {0.0, -1.0}) {
    g.SetScale(bad);
    EXPECT_EQ(g.Scale(), 2);
  }
  g.SetViewSize(-5, 10);
  EXPECT_EQ(g.ViewWidth(), 0);
  EXPECT_EQ(g.ViewHeight(), 10);
}
