#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <string>
#include <vector>

#include "platform/raster/Polygons.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TouchedGroups.h"

namespace {

// Runs and rectangles mark every 8-pixel group they overlap, and nothing off the bitmap.
TEST(TouchedGroups, RunsAndRectanglesMarkTheGroupsTheyOverlapOnTheBitmap) {
  struct TCase {
    const char* Name;
    std::function<void(TTouchedGroups&)> Mark;
    std::vector<QPoint> In;   // pixels whose group must be marked
    std::vector<QPoint> Out;  // pixels whose group must not be
  };
  const std::vector<TCase> cases = {
      {"one pixel",
       [](TTouchedGroups& t) { t.MarkRun(3, 9, 1); },
       {{8, 3}, {15, 3}},
       {{7, 3}, {16, 3}, {9, 2}}},
      {"a run across a column's edge",
       [](TTouchedGroups& t) { t.MarkRun(0, 60, 10); },
       {{56, 0}, {64, 0}, {71, 0}},
       {{55, 0}, {72, 0}}},
      {"a run from left of the bitmap",
       [](TTouchedGroups& t) { t.MarkRun(5, -100, 103); },
       {{0, 5}, {2, 5}},
       {{8, 5}, {0, 4}}},
      {"a run past the right side",
       [](TTouchedGroups& t) { t.MarkRun(5, 140, 1000); },
       {{136, 5}, {149, 5}},
       {{135, 5}}},
      {"a run off the rows",
       [](TTouchedGroups& t) { t.MarkRun(-1, 0, 150), t.MarkRun(90, 0, 150); },
       {},
       {{0, 0}, {0, 89}}},
      {"an empty run", [](TTouchedGroups& t) { t.MarkRun(2, 10, 0); }, {}, {{10, 2}}},
      {"a rectangle",
       [](TTouchedGroups& t) { t.MarkRect(QRect(20, 10, 50, 3)); },
       {{16, 10}, {69, 12}, {64, 11}},
       {{15, 10}, {72, 10}, {20, 9}, {20, 13}}},
      {"a rectangle larger than the bitmap",
       [](TTouchedGroups& t) { t.MarkRect(QRect(-50, -50, 1000, 1000)); },
       {{0, 0}, {149, 89}, {64, 40}},
       {}},
  };
  for (const TCase& c : cases) {
    TTouchedGroups touched;
    touched.Reset(150, 90);
    c.Mark(touched);
    for (const QPoint& p : c.In)
      EXPECT_TRUE(touched.Marked(p.x(), p.y())) << c.Name << " at " << p.x() << "," << p.y();
    for (const QPoint& p : c.Out)
      EXPECT_FALSE(touched.Marked(p.x(), p.y())) << c.Name << " at " << p.x() << "," << p.y();
    EXPECT_FALSE(touched.TakeUnknown()) << c.Name;
  }
}

// Whatever paints a tracked bitmap either marks every pixel it changed or says it does not know
// where it drew; the common item painting must know.
TEST(TouchedGroups, EveryPaintingMarksThePixelsItChangedOrSaysItDoesNotKnow) {
  TBitmap32 picture(30, 20);
  picture.FillRectTS(TRect{0, 0, 30, 20}, 0xC0336699u);
  QPainterPath curved;
  curved.addEllipse(QRectF(20.3, 15.7, 70, 40));
  QPolygonF zigzag;
  for (int i = 0; i < 8; ++i) zigzag << QPointF(10 + 17 * i, i % 2 ? 20.5 : 70.25);
  struct TCase {
    const char* Name;
    std::function<void(TBitmap32&)> Paint;
    bool Known;
  };
  const std::vector<TCase> cases = {
      {"a pixel set", [](TBitmap32& b) { b.SetPixel(77, 33, 0xFF102030u); }, true},
      {"a pixel blended", [](TBitmap32& b) { b.BlendPixel(140, 5, 0x80102030u); }, true},
      {"a frame",
       [](TBitmap32& b) {
         b.FrameRectS(TRect{5, 6, 130, 80}, 0xFF00FF00u);
       },
       true},
      {"a frame larger than the bitmap",
       [](TBitmap32& b) {
         b.FrameRectS(TRect{-5, 10, 500, 60}, 0xFF00FF00u);
       },
       true},
      {"a filled rectangle",
       [](TBitmap32& b) {
         b.FillRectTS(TRect{61, 2, 70, 88}, 0x40FF0000u);
       },
       true},
      {"cleared", [](TBitmap32& b) { b.Clear(0x20304050u); }, true},
      {"alpha reset", [](TBitmap32& b) { b.ResetAlpha(); }, true},
      {"a bitmap drawn", [&](TBitmap32& b) { b.Draw(55, 66, picture); }, true},
      {"text",
       [](TBitmap32& b) {
         b.TextOut(TRect{12, 8, 120, 40}, "Quay wall", "DejaVu Sans", 14, 0xFF000000u, 0);
       },
       true},
      {"an outline filled",
       [&](TBitmap32& b) {
         sketra::raster::MiterPolylineFS(b, zigzag, false, 3.5, 0xC0FF8000u, TPolyFillMode::Winding, nullptr);
       },
       true},
      {"a polygon filled",
       [&](TBitmap32& b) {
         sketra::raster::PolygonFS(b, zigzag, 0x80008000u, TPolyFillMode::Alternate, nullptr);
       },
       true},
      {"a curved area filled",
       [&](TBitmap32& b) {
         sketra::raster::PolygonFS(b, curved, 0xFF0000FFu, TPolyFillMode::Winding, nullptr);
       },
       true},
      {"a bitmap drawn turned",
       [&](TBitmap32& b) {
         TAffineTransformation t;
         t.Rotate(15, 10, 30);
         t.Translate(70, 10);
         b.DrawTransformed(picture, t);
       },
       false},
      {"a bitmap stretched", [&](TBitmap32& b) { b.StretchDraw(QRectF(3.5, 4, 90, 50), picture); }, false},
      {"a painter on the image",
       [](TBitmap32& b) {
         QPainter p(&b.Image());
         p.fillRect(QRect(100, 50, 20, 20), Qt::red);
       },
       false},
      {"another image assigned", [&](TBitmap32& b) { b.Assign(picture.Image()); }, false},
  };
  for (const TCase& c : cases) {
    TBitmap32 bitmap(150, 90);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 150; ++x)
        if ((x * 7 + y * 3) % 11 == 0)
          bitmap.SetPixel(x, y, 0x80000000u | static_cast<quint32>(x * 1000 + y));
    const QImage before = bitmap.Image().copy();
    TTouchedGroups touched;
    touched.Reset(150, 90);
    bitmap.TrackTouches(&touched);
    c.Paint(bitmap);
    const bool unknown = touched.TakeUnknown();
    EXPECT_EQ(unknown, !c.Known) << c.Name;
    if (unknown) continue;
    const QImage& after = bitmap.Image();
    int changed = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 150; ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        ++changed;
        EXPECT_TRUE(touched.Marked(x, y)) << c.Name << ": pixel " << x << "," << y << " changed unmarked";
      }
    EXPECT_GT(changed, 0) << c.Name;
  }
}

// A copy of a tracked bitmap paints its own pixels and marks nothing.
TEST(TouchedGroups, ACopyOfATrackedBitmapIsNotTracked) {
  TBitmap32 bitmap(100, 50);
  TTouchedGroups touched;
  touched.Reset(100, 50);
  bitmap.TrackTouches(&touched);
  TBitmap32 copy = bitmap;
  EXPECT_EQ(copy.Touched(), nullptr);
  copy.FillRectTS(TRect{0, 0, 100, 50}, 0xFF00FF00u);
  QPainter(&copy.Image()).fillRect(QRect(0, 0, 10, 10), Qt::red);
  EXPECT_FALSE(touched.TakeUnknown());
  for (int y = 0; y < 50; ++y) EXPECT_EQ(touched.Marks(y, 0) | touched.Marks(y, 1), 0) << y;
  EXPECT_EQ(bitmap.Pixel(5, 5), 0u);
}

}  // namespace
