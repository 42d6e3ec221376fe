#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/TViewCompositor.h"
#include "canvas/TViewGeometry.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace {

// A blue 400 x 200 picture in a 200 x 100 view at 100 %, with four layers: one below the current
// sheet's wash, the wash, the current sheet's ink above it and a layer on top. Each layer counts its
// paints and fills its own 10-pixel band at the top of the view.
struct TComposedView {
  TComposedView() {
    FPicture.SetSize(400, 200);
    FPicture.Clear(0xFF0000FFu);
    FGeometry.SetPictureSize(400, 200);
    FGeometry.SetViewSize(200, 100);
    FLayers.SetMapping(FGeometry.Mapping());
    for (int i = 0; i < 4; ++i) {
      auto layer = std::make_unique<TCustomPaintLayer>(&FLayers);
      layer->OnPaint = [this, i](const TCustomPaintLayer*, TBitmap32& ABuffer) {
        ++FPaints[static_cast<size_t>(i)];
        ABuffer.FillRectTS({0, i * 10, 200, i * 10 + 10},
                           0xFF000000u | static_cast<TColor32>(0x10 * (i + 1)));
      };
      FLayerObjects.push_back(std::move(layer));
    }
  }

  TCustomLayer* Layer(int AIndex) const { return FLayerObjects[static_cast<size_t>(AIndex)].get(); }

  void Paint() { FCompositor.Paint(FView, TViewContent{FPicture, FLayers, FGeometry, FWash}, FFront); }

  // Paints and tells which layers were painted again: "-" for a layer taken from a cache.
  std::string Repainted() {
    FPaints.fill(0);
    Paint();
    std::string s;
    for (const int n : FPaints) s += n > 0 ? std::to_string(n) : "-";
    return s;
  }

  TBitmap32 FPicture;
  TViewGeometry FGeometry;
  TLayerCollection FLayers;
  std::vector<std::unique_ptr<TCustomPaintLayer>> FLayerObjects;
  const TCustomLayer* FWash = nullptr;
  TViewFront FFront;
  TViewCompositor FCompositor;
  TBitmap32 FView;
  std::array<int, 4> FPaints{};
};

class ViewCompositorTest : public testing::Test, public TComposedView {};

TEST(ViewCompositor, EachChangeRecomposesOnlyTheCachesItSpoils) {
  struct Case {
    const char* What;
    std::function<void(TComposedView&)> Change;
    std::string Repainted;
    int Under, Scenes;  // composites added
  };
  const std::vector<Case> cases = {
      {"nothing: the front only", [](TComposedView&) {}, "----", 0, 0},
      {"the current sheet", [](TComposedView& t) { t.FCompositor.InvalidateCurrentSheet(); }, "-111", 0, 1},
      {"a layer above the wash", [](TComposedView& t) { t.FCompositor.InvalidateLayer(3); }, "-111", 0, 1},
      {"the wash itself", [](TComposedView& t) { t.FCompositor.InvalidateLayer(1); }, "-111", 0, 1},
      {"a layer below the wash", [](TComposedView& t) { t.FCompositor.InvalidateLayer(0); }, "1111", 1, 1},
      {"a layer that left the stack", [](TComposedView& t) { t.FCompositor.InvalidateLayer(-1); }, "1111", 1,
       1},
      {"any layer", [](TComposedView& t) { t.FCompositor.InvalidateLayers(); }, "1111", 1, 1},
      {"the picture", [](TComposedView& t) { t.FCompositor.InvalidatePicture(); }, "1111", 1, 1},
      {"a scroll",
       [](TComposedView& t) {
         t.FGeometry.SetScrollPosition(30, 20);
         t.FLayers.SetMapping(t.FGeometry.Mapping());
       },
       "1111", 1, 1},
      {"a zoom",
       [](TComposedView& t) {
         t.FGeometry.SetScale(2);
         t.FLayers.SetMapping(t.FGeometry.Mapping());
       },
       "1111", 1, 1},
      {"a resized view", [](TComposedView& t) { t.FGeometry.SetViewSize(150, 100); }, "1111", 1, 1},
      // Told only that the scene changed, the compositor still sees that the part under the current
      // sheet is no longer what it cached.
      {"another current sheet",
       [](TComposedView& t) {
         t.FWash = t.Layer(2);
         t.FCompositor.InvalidateCurrentSheet();
       },
       "1111", 1, 1},
      {"no current sheet",
       [](TComposedView& t) {
         t.FWash = nullptr;
         t.FCompositor.InvalidateCurrentSheet();
       },
       "1111", 1, 1},
      {"a layer moved below the wash",
       [](TComposedView& t) {
         t.Layer(2)->SendToBack();
         t.FCompositor.InvalidateCurrentSheet();
       },
       "1111", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TComposedView v;
    v.FWash = v.Layer(1);
    v.Paint();
    ASSERT_EQ(v.FCompositor.UnderCompositeCount(), 1);
    ASSERT_EQ(v.FCompositor.CompositeCount(), 1);
    c.Change(v);
    EXPECT_EQ(v.Repainted(), c.Repainted);
    EXPECT_EQ(v.FCompositor.UnderCompositeCount(), 1 + c.Under);
    EXPECT_EQ(v.FCompositor.CompositeCount(), 1 + c.Scenes);
    EXPECT_EQ(v.FView.Width(), v.FGeometry.ViewWidth());
    EXPECT_EQ(v.FView.Height(), v.FGeometry.ViewHeight());
    // Painting again without a change takes everything from the caches.
    EXPECT_EQ(v.Repainted(), "----");
  }
}

TEST_F(ViewCompositorTest, TheSceneKeepsTheCachedPartUnderTheCurrentSheet) {
  FWash = Layer(2);
  Paint();
  // Layer 0 paints something else now but says nothing: the cache under the wash still shows it as it was.
  const TColor32 before = FView.Pixel(5, 5);
  FLayerObjects[0]->OnPaint = [](const TCustomPaintLayer*, TBitmap32& ABuffer) {
    ABuffer.FillRectTS({0, 0, 200, 10}, 0xFFFFFF00u);
  };
  FCompositor.InvalidateCurrentSheet();
  Paint();
  EXPECT_EQ(FView.Pixel(5, 5), before);
  FCompositor.InvalidateLayer(Layer(0)->Index());
  Paint();
  EXPECT_EQ(FView.Pixel(5, 5), 0xFFFFFF00u);
  // Below the bands: the picture, drawn at the view's mapping.
  EXPECT_EQ(FView.Pixel(100, 80), 0xFF0000FFu);
}

TEST_F(ViewCompositorTest, ANewPictureShowsOnlyOnceThePictureIsInvalidated) {
  FWash = Layer(1);
  Paint();
  EXPECT_EQ(FView.Pixel(100, 80), 0xFF0000FFu);
  FPicture.Clear(0xFF00FF00u);
  // The layers' caches are made again, but on the background of the old picture.
  FCompositor.InvalidateLayers();
  Paint();
  EXPECT_EQ(FView.Pixel(100, 80), 0xFF0000FFu);
  FCompositor.InvalidatePicture();
  Paint();
  EXPECT_EQ(FView.Pixel(100, 80), 0xFF00FF00u);
}

TEST_F(ViewCompositorTest, APictureSmallerThanTheViewSitsCentredOnWhite) {
  FPicture.SetSize(100, 50);
  FPicture.Clear(0xFF0000FFu);
  FGeometry.SetPictureSize(100, 50);
  FLayers.SetMapping(FGeometry.Mapping());
  FLayerObjects.clear();
  FCompositor.InvalidatePicture();
  Paint();
  EXPECT_EQ(FView.Pixel(49, 50), 0xFFFFFFFFu);
  EXPECT_EQ(FView.Pixel(50, 25), 0xFF0000FFu);
  EXPECT_EQ(FView.Pixel(149, 74), 0xFF0000FFu);
  EXPECT_EQ(FView.Pixel(150, 75), 0xFFFFFFFFu);
}

// A picture with see-through pixels lies over white as a painter lays it, at full size and reduced,
// and an opaque one replaces the white where it lies.
TEST_F(ViewCompositorTest, APictureIsLaidOverWhiteAsAPainterLaysIt) {
  FLayerObjects.clear();
  for (const bool seeThrough : {true, false}) {
    SCOPED_TRACE(seeThrough ? "see-through" : "opaque");
    FPicture.SetSize(160, 80);
    QImage& picture = FPicture.Image();
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(
            x, y,
            qPremultiply(qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, 90, seeThrough ? (x * 3 + y) & 0xFF : 0xFF)));
    FGeometry.SetPictureSize(160, 80);
    for (const int zoom : {100, 50}) {
      SCOPED_TRACE(zoom);
      FGeometry.SetScale(zoom / 100.0);
      FLayers.SetMapping(FGeometry.Mapping());
      FCompositor.InvalidatePicture();
      Paint();
      QImage expected(FView.Width(), FView.Height(), QImage::Format_ARGB32_Premultiplied);
      expected.fill(0xFFFFFFFFu);
      const TFloatRect r = FGeometry.PictureViewRect();
      const QImage shown =
          zoom == 100 ? picture
                      : picture
                            .scaled(static_cast<int>(r.Right - r.Left), static_cast<int>(r.Bottom - r.Top),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter p(&expected);
      p.drawImage(QPoint(static_cast<int>(r.Left), static_cast<int>(r.Top)), shown);
      p.end();
      int differing = 0;
      for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
          if (FView.Pixel(x, y) != static_cast<TColor32>(expected.pixel(x, y))) ++differing;
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(ViewCompositorTest, TheFrontIsDrawnOverACopyAndNeverCached) {
  FWash = Layer(1);
  FFront.Inited = true;
  FFront.DrawStyte = DS_Eraser;
  FFront.EraserRadius = 10;
  FFront.MouseCenter = {100, 80};
  Paint();
  // The circle inverts the picture on its ring, at the view's zoom.
  EXPECT_EQ(FView.Pixel(110, 80), 0xFFFFFF00u);
  EXPECT_EQ(FView.Pixel(100, 80), 0xFF0000FFu) << "not filled";
  FGeometry.SetScale(2);
  FLayers.SetMapping(FGeometry.Mapping());
  Paint();
  EXPECT_EQ(FView.Pixel(120, 80), 0xFFFFFF00u);
  // Moved away: the old ring is gone without recomposing, and nothing shows before the view is set up.
  const int scenes = FCompositor.CompositeCount();
  FFront.MouseCenter = {30, 80};
  Paint();
  EXPECT_EQ(FView.Pixel(120, 80), 0xFF0000FFu);
  EXPECT_EQ(FView.Pixel(50, 80), 0xFFFFFF00u);
  FFront.Inited = false;
  Paint();
  EXPECT_EQ(FView.Pixel(50, 80), 0xFF0000FFu);
  EXPECT_EQ(FCompositor.CompositeCount(), scenes);
}

}  // namespace
