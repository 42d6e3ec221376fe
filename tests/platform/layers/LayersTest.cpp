#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/layers/TBitmapLayer.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace {

struct Recorder {
  std::vector<std::string> Events;
  void Attach(TCustomLayer& l, const std::string& name) {
    l.OnMouseDown = [this, name](TCustomLayer*, TMouseButton, TShiftState, int x, int y) {
      Events.push_back(name + ":down " + std::to_string(x) + "," + std::to_string(y));
    };
    l.OnMouseMove = [this, name](TCustomLayer*, TShiftState, int x, int y) {
      Events.push_back(name + ":move " + std::to_string(x) + "," + std::to_string(y));
    };
    l.OnMouseUp = [this, name](TCustomLayer*, TMouseButton, TShiftState, int, int) {
      Events.push_back(name + ":up");
    };
    l.OnDblClick = [this, name](TCustomLayer*) { Events.push_back(name + ":dbl"); };
  }
};

}  // namespace

TEST(TLayerCollection, MapsLocationsThroughScaleScrollAndCentring) {
  TLayerCollection c;
  TPositionedLayer l(&c);
  l.SetScaled(true);
  l.SetLocation({10, 20, 30, 40});
  // A 100 x 50 picture at zoom 2 in a 400 x 300 view is centred.
  c.SetViewport(400, 300, 100, 50, 2.0);
  TFloatRect v = l.GetAdjustedLocation();
  EXPECT_FLOAT_EQ(v.Left, 100 + 20);
  EXPECT_FLOAT_EQ(v.Top, 100 + 40);
  EXPECT_FLOAT_EQ(v.Right, 100 + 60);
  // A larger picture scrolls.
  c.SetViewport(400, 300, 1000, 1000, 1.0, 50, 70);
  v = l.GetAdjustedLocation();
  EXPECT_FLOAT_EQ(v.Left, -40);
  EXPECT_FLOAT_EQ(v.Top, -50);
  const QPointF b = c.ViewToBitmap(QPointF(-40, -50));
  EXPECT_DOUBLE_EQ(b.x(), 10);
  EXPECT_DOUBLE_EQ(b.y(), 20);
  // An unscaled layer stays in view coordinates.
  l.SetScaled(false);
  EXPECT_FLOAT_EQ(l.GetAdjustedLocation().Left, 10);
}

TEST(TLayerCollection, MouseGoesToTheTopmostLayerThatTakesThePointAndStaysWithIt) {
  TLayerCollection c;
  TPositionedLayer bottom(&c), top(&c);
  bottom.SetLocation({0, 0, 100, 100});
  top.SetLocation({50, 50, 150, 150});
  Recorder r;
  r.Attach(bottom, "bottom");
  r.Attach(top, "top");
  EXPECT_EQ(c.MouseDown(TMouseButton::mbLeft, ssLeft, 60, 60), &top);
  c.MouseMove(ssLeft, 10, 10);  // captured: still the top layer
  c.MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  c.MouseMove(0, 10, 10);  // released: now the layer under the point
  bottom.BringToFront();
  EXPECT_EQ(c.FindLayerAtPos(60, 60), &bottom);
  top.SetVisible(false);
  EXPECT_EQ(c.FindLayerAtPos(120, 120), nullptr);
  EXPECT_EQ(c.DblClick(5, 5), &bottom);
  EXPECT_EQ(r.Events, (std::vector<std::string>{"top:down 60,60", "top:move 10,10", "top:up",
                                                "bottom:move 10,10", "bottom:dbl"}));
}

// A pen stroke or rubber band starts where no layer is: the layers it crosses are not told of it, until
// the view hands the mouse to a layer it made or the button is released.
TEST(TLayerCollection, DragFromEmptySpaceReachesNoLayerItCrosses) {
  TLayerCollection c;
  TPositionedLayer item(&c), made(&c);
  item.SetLocation({50, 50, 100, 100});
  made.SetLocation({300, 300, 310, 310});
  Recorder r;
  r.Attach(item, "item");
  r.Attach(made, "made");
  EXPECT_EQ(c.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10), nullptr);
  EXPECT_EQ(c.MouseMove(ssLeft, 60, 60), nullptr);
  c.MouseUp(TMouseButton::mbLeft, 0, 200, 200);
  EXPECT_EQ(c.MouseMove(0, 70, 70), &item);  // hovering again

  EXPECT_EQ(c.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10), nullptr);
  c.SetMouseListener(&made);  // a shape the press began
  EXPECT_EQ(c.MouseMove(ssLeft, 60, 60), &made);
  c.MouseUp(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(c.MouseMove(0, 61, 61), &item);
  EXPECT_EQ(r.Events,
            (std::vector<std::string>{"item:move 70,70", "made:move 60,60", "made:up", "item:move 61,61"}));
}

TEST(TLayerCollection, FreedLayerLeavesTheCollectionAndReleasesTheMouse) {
  TLayerCollection c;
  auto l = std::make_unique<TPositionedLayer>(&c);
  l->SetLocation({0, 0, 10, 10});
  c.MouseDown(TMouseButton::mbLeft, ssLeft, 5, 5);
  EXPECT_EQ(c.MouseListener(), l.get());
  l.reset();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.MouseListener(), nullptr);
  EXPECT_EQ(c.MouseUp(TMouseButton::mbLeft, 0, 5, 5), nullptr);
}

TEST(TLayerCollection, PaintsVisibleLayersBottomFirst) {
  TLayerCollection c;
  c.SetViewport(20, 20, 20, 20, 1.0);
  TBitmapLayer image(&c);
  image.Bitmap().SetSize(2, 2);
  image.Bitmap().Clear(0xFF0000FFu);
  image.SetScaled(true);
  image.SetLocation({0, 0, 20, 20});
  TCustomPaintLayer overlay(&c);
  overlay.OnPaint = [](const TCustomPaintLayer*, TBitmap32& b) { b.SetPixel(3, 3, 0xFF00FF00u); };
  int changes = 0;
  c.OnChange = [&] { ++changes; };
  TBitmap32 out(20, 20);
  c.Paint(out);
  EXPECT_EQ(out.Pixel(10, 10), 0xFF0000FFu);
  EXPECT_EQ(out.Pixel(3, 3), 0xFF00FF00u);
  overlay.SetVisible(false);
  EXPECT_EQ(changes, 1);
  TBitmap32 out2(20, 20);
  c.Paint(out2);
  EXPECT_EQ(out2.Pixel(3, 3), 0xFF0000FFu);
}

TEST(TBitmapLayer, AlphaHitLetsTransparentPixelsThrough) {
  TLayerCollection c;
  TBitmapLayer l(&c);
  l.Bitmap().SetSize(2, 1);
  l.Bitmap().SetPixel(0, 0, 0xFF000000u);
  l.SetLocation({0, 0, 20, 10});
  EXPECT_TRUE(l.HitTest(15, 5));
  l.AlphaHit = true;
  EXPECT_TRUE(l.HitTest(5, 5));
  EXPECT_FALSE(l.HitTest(15, 5));
}
