#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SheetTestSupport.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TViewCompositor.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TTextEditorIntf.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/RecordingEditor.h"

namespace {

// The largest difference of one channel between two views, and where it is; (-1, -1) when none.
struct TDifference {
  int Max = 0;
  QPoint At{-1, -1};
};

// Painted pixels of a bitmap outside a rectangle.
int PaintedOutside(const TBitmap32& ABitmap, const QRect& AArea) {
  int n = 0;
  const QImage& image = ABitmap.Image();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] != 0 && !AArea.contains(x, y)) ++n;
  }
  return n;
}

TDifference Compare(const TBitmap32& A, const TBitmap32& B) {
  TDifference d;
  if (A.Width() != B.Width() || A.Height() != B.Height()) return {255, {0, 0}};
  const QImage& a = A.Image();
  const QImage& b = B.Image();
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] == rb[x]) continue;
      for (int shift = 0; shift < 32; shift += 8) {
        const int diff =
            std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF));
        if (diff > d.Max) d = {diff, QPoint(x, y)};
      }
    }
  }
  return d;
}

// A 900 x 700 picture with a pattern (so that a misplaced background shows), a 360 x 260 view and four
// sheets of the signed-in user, each with ink across several 128-pixel tiles and a mix of items, some
// turned. The third sheet is current.
class IncrementalViewTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel = std::make_unique<T2DDrawPanel>();
    FPanel->SetCloud(&FCloud);
    FPanel->SetProjectID(42);
    FPanel->SetViewSize(360, 260);
    QImage picture(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) / 3) & 0xFF));
    const QString file = FTemp.filePath(QStringLiteral("pattern.png"));
    ASSERT_TRUE(picture.save(file, "PNG"));
    ASSERT_TRUE(FPanel->LoadPicture(file));
    LineTileSize = 128;
    FPanel->TickCount = [this] { return FTick; };
    FPanel->SetProjectString(QStringLiteral("Harbour plan 2"));
    FPanel->SetInited();
    const T2DDrawStyte kinds[] = {DS_Rectangle, DS_Ellipse, DS_RoundRect, DS_CloudRect,    DS_Straight,
                                  DS_Arrow,     DS_Text,    DS_ColorText, DS_TextRoundRect};
    for (int s = 0; s < 4; ++s) {
      TSketraLayer* sheet = FPanel->Create2DLayer(0x30000000u | (0x00FF4020u >> (s * 4)));
      sheet->Config()->SetPaperID(11 + s);
      sheet->Config()->SetCreatorOstrelID(7);
      T2DLineItem* line = sheet->DrawLineObject();
      line->Clear();
      line->SetCurPenStyte();
      for (int x = 0; x < 900; x += 30)
        line->AddPoint(static_cast<float>(x), static_cast<float>(80 + s * 150 + (x / 30 % 3) * 20));
      sheet->SetLineDirty(true);
      sheet->FlushLine();
      line->Clear();
      for (int k = 0; k < 9; ++k) {
        T2DDrawObjectItem* item =
            sheet->CreateDrawObject(kinds[static_cast<size_t>(k + s) % std::size(kinds)]);
        ASSERT_NE(item, nullptr);
        const auto x = static_cast<TFloat>(40 + k * 95 + s * 11);
        const auto y = static_cast<TFloat>(30 + ((k * 37 + s * 53) % 560));
        item->SetLocation(TFloatRect{x, y, x + 70, y + 45});
        if (auto* affine = dynamic_cast<T2DAffineItem*>(item); affine != nullptr && k % 3 == 1)
          affine->SetAngle(25 + 10 * s);
      }
      FSheets.push_back(sheet);
    }
    FPanel->SetCurPaperLayer(FSheets[2]);
    FPanel->SetDrawStyte(DS_Move);
    FPanel->ClearSelection();
  }

  // Paints incrementally, then from scratch, and compares.
  void Check(const std::string& AWhat) {
    FPanel->PaintView(FView);
    TBitmap32 scratch;
    FPanel->PaintViewFromScratch(scratch);
    const TDifference d = Compare(FView, scratch);
    ASSERT_EQ(d.Max, 0) << AWhat << ": differs by " << d.Max << " at (" << d.At.x() << ", " << d.At.y()
                        << ")";
    ++FChecks;
  }

  // The view as its layers paint one over the other on the picture, where the ink and items of each
  // sheet are painted on a clear sheet of their own first and laid over the rest as one. Zoomed out,
  // the picture is reduced smoothly, as the view reduces it.
  TBitmap32 PaintedInTurn() {
    TBitmap32 plain(FPanel->ViewWidth(), FPanel->ViewHeight());
    plain.Clear(0xFFFFFFFFu);
    TBitmap32 picture;
    picture.Image() = FPanel->Picture().Image();
    const TFloatRect r = FPanel->PictureViewRect();
    if (const double scale = FPanel->Layers().Mapping().ScaleX; scale < 1)
      picture.Image() = picture.Image()
                            .scaled(static_cast<int>(std::lround(picture.Width() * scale)),
                                    static_cast<int>(std::lround(picture.Height() * scale)),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    plain.Draw(static_cast<int>(r.Left), static_cast<int>(r.Top), picture);
    TBitmap32 sheet;
    auto layOver = [&] {
      if (sheet.Empty()) return;
      QPainter p(&plain.Image());
      p.drawImage(0, 0, sheet.Image());
      sheet = TBitmap32();
    };
    for (int i = 0; i < FPanel->Layers().Count(); ++i) {
      TCustomLayer* layer = FPanel->Layers().Items(i);
      const bool own =
          dynamic_cast<TInkLayer*>(layer) != nullptr || dynamic_cast<T2DDrawObjectItem*>(layer) != nullptr;
      if (!own) layOver();
      if (!layer->Visible()) continue;
      if (own) {
        if (sheet.Empty()) sheet.SetSize(plain.Width(), plain.Height());
        layer->Paint(sheet);
      } else {
        layer->Paint(plain);
      }
    }
    layOver();
    return plain;
  }

  // The view is within 2 a channel of PaintedInTurn(): the folded washes round once, not once each.
  void ExpectNearPaintedInTurn(const std::string& AWhat) {
    const TDifference d = Compare(FView, PaintedInTurn());
    EXPECT_LE(d.Max, 2) << AWhat << ": at (" << d.At.x() << ", " << d.At.y() << ")";
  }

  void Stroke(T2DDrawStyte ATool, std::initializer_list<QPoint> APath, const std::string& AWhat) {
    FPanel->SetDrawStyte(ATool);
    auto it = APath.begin();
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, it->x(), it->y());
    Check(AWhat + " pressed");
    QPoint last = *it;
    for (++it; it != APath.end(); ++it) {
      FTick += 10;
      FPanel->MouseMove(ssLeft, it->x(), it->y());
      Check(AWhat + " moved");
      last = *it;
    }
    FPanel->MouseUp(TMouseButton::mbLeft, 0, last.x(), last.y());
    Check(AWhat + " released");
  }

  void Pan(int ADX, int ADY, const std::string& AWhat) {
    FPanel->ScrollBy(ADX, ADY);
    Check(AWhat);
  }

  // A new rectangle on the sheet where the view shows it.
  T2DDrawObjectItem* ItemInView(TSketraLayer* ASheet) const {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(DS_Rectangle);
    const QPointF tl = FPanel->ControlToBitmap(100, 80);
    const QPointF br = FPanel->ControlToBitmap(170, 130);
    item->SetLocation(TFloatRect{static_cast<TFloat>(tl.x()), static_cast<TFloat>(tl.y()),
                                 static_cast<TFloat>(br.x()), static_cast<TFloat>(br.y())});
    return item;
  }

  quint32 FTick = 1000;
  std::vector<TSketraLayer*> FSheets;
  TBitmap32 FView;
  int FChecks = 0;
};

// Pixel for pixel: every cache is made by the same painting code on the same parts, so a view kept up
// to date piece by piece must equal one painted whole.
TEST_F(IncrementalViewTest, PaintingPieceByPieceEqualsPaintingFromScratch) {
  Check("first paint");
  for (int i = 0; i < 6; ++i) Pan(8, 0, "pan right");
  Pan(0, 7, "pan down");
  Pan(-5, -3, "pan up-left");
  Pan(13, 9, "pan diagonally");
  Pan(200, 150, "a long jump");
  FPanel->SetScrollPercent(false, 50);
  Check("the horizontal bar moved");

  Stroke(DS_Pen, {{40, 60}, {70, 64}, {110, 90}, {150, 95}, {200, 140}}, "pen on the current sheet");
  Pan(-8, 0, "pan after the stroke");
  FPanel->SetEraserRadius(6);
  FPanel->ViewMouseEnter();
  Stroke(DS_Eraser, {{60, 62}, {80, 70}, {100, 80}, {150, 95}}, "eraser");
  FPanel->SetDrawStyte(DS_Eraser);
  for (int x = 100; x < 300; x += 40) {
    FPanel->MouseMove(0, x, 200);
    Check("eraser hover");
  }

  // Another sheet below the top one becomes current, and is drawn on.
  FPanel->SetCurPaperLayer(FSheets[1]);
  Check("another current sheet");
  Stroke(DS_Pen, {{30, 200}, {90, 210}, {160, 190}}, "pen on a lower sheet");

  // An item of the current sheet is picked and dragged with the move tool.
  T2DDrawObjectItem* item = ItemInView(FSheets[1]);
  Check("item placed");
  {
    const TFloatRect r = item->GetAdjustedLocation();
    const int x = static_cast<int>(r.Left + 5), y = static_cast<int>(r.Top + 5);
    FPanel->SetDrawStyte(DS_Move);
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    Check("item picked");
    for (int i = 1; i <= 6; ++i) {
      FPanel->MouseMove(ssLeft, x + 3 * i, y + 2 * i);
      Check("item dragged");
    }
    FPanel->MouseUp(TMouseButton::mbLeft, 0, x + 18, y + 12);
    Check("item dropped");
    for (const int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
      FPanel->SetDrawObjectLocation(key);
      Check("framed item nudged");
    }
    FPanel->SetDrawObjectSize(Qt::Key_Right);
    Check("framed item sized");
    // Moved by itself, the item takes its frame along.
    TFloatRect moved = item->Location();
    moved.Left += 9;
    moved.Right += 9;
    item->SetLocation(moved);
    Check("framed item moved by itself");
    FSheets[1]->Undo();
    Check("undone");
    FSheets[1]->Redo();
    Check("redone");
    if (auto* affine = dynamic_cast<T2DAffineItem*>(item)) {
      affine->SetAngle(40);
      Check("item turned");
    }
  }
  Pan(6, -4, "pan with the frame shown");
  FPanel->ClearSelection();
  Check("deselected");

  // Sheets shown and hidden, below, at and above the current one.
  for (int s : {0, 1, 3, 0, 1, 3}) {
    FSheets[static_cast<size_t>(s)]->SetVisible(!FSheets[static_cast<size_t>(s)]->Visible());
    Check("sheet " + std::to_string(s) + " shown or hidden");
  }

  // Zoom steps, with pans and strokes at each.
  for (int step : {2, 1, 0, 4, 3}) {
    FPanel->ChangeScale(step);
    Check("zoom to step " + std::to_string(step));
    Pan(8, 0, "pan at step " + std::to_string(step));
    Pan(0, -8, "pan up at step " + std::to_string(step));
    Stroke(DS_Pen, {{50, 120}, {90, 130}, {140, 110}}, "pen at step " + std::to_string(step));
  }
  FPanel->SetProjectString(QStringLiteral("Another project"));
  Check("project text changed");
  FPanel->ViewResized(300, 240);
  Check("resized");
  EXPECT_GT(FChecks, 60);
}

// Sheets are kept as tiles per zoom level. Whatever changes on them, at whatever zoom, the view equals
// one painted from scratch; a zoom back to a level seen before and a sheet shown again paint no tile
// again.
TEST_F(IncrementalViewTest, SheetTilesFollowEveryChangeAtEveryZoom) {
  Check("first paint");
  FPanel->ChangeScale(2);
  Check("75 %");
  FPanel->ChangeScale(3);
  Check("back to 100 %");
  int rendered = FPanel->ViewTileRenderCount();
  EXPECT_GT(rendered, 0);
  FPanel->ChangeScale(2);
  Check("75 % again");
  FPanel->ChangeScale(3);
  Check("100 % again");
  EXPECT_EQ(FPanel->ViewTileRenderCount(), rendered) << "levels seen before come from their tiles";
  // An item of the current sheet moves: where it was and is, the sheet is painted as it is now, and
  // its tiles there are made again only when the whole view is next composed.
  T2DDrawObjectItem* item = nullptr;
  for (T2DDrawObjectItem* candidate : FPanel->CurPaperLayer()->DrawObjectList()) {
    const TFloatRect r = candidate->GetAdjustedLocation();
    if (r.Left > 20 && r.Top > 20 && r.Right < FPanel->ViewWidth() - 40 &&
        r.Bottom < FPanel->ViewHeight() - 20) {
      item = candidate;
      break;
    }
  }
  ASSERT_NE(item, nullptr);
  for (int step = 1; step <= 3; ++step) {
    TFloatRect r = item->Location();
    r.Left += 7;
    r.Right += 7;
    item->SetLocation(r);
    Check("the current sheet's item moved");
  }
  EXPECT_EQ(FPanel->ViewTileRenderCount(), rendered) << "a moving item makes no tile";
  FPanel->ChangeScale(2);
  Check("75 % after the move");
  FPanel->ChangeScale(3);
  Check("100 % after the move");
  EXPECT_GT(FPanel->ViewTileRenderCount(), rendered) << "the current sheet's tiles where it changed";
  rendered = FPanel->ViewTileRenderCount();
  for (TSketraLayer* sheet : {FSheets[0], FSheets[3]}) {
    sheet->SetVisible(false);
    Check("a sheet hidden");
    sheet->SetVisible(true);
    Check("a sheet shown");
  }
  EXPECT_EQ(FPanel->ViewTileRenderCount(), rendered) << "a sheet shown again comes from its tiles";
  FPanel->MovePaperLayer(3, 0);
  Check("top sheet moved to the bottom");
  FPanel->MovePaperLayer(0, 3);
  Check("and back");
  EXPECT_EQ(FPanel->ViewTileRenderCount(), rendered) << "reordered sheets come from their tiles";
  // Anything may have changed: every tile is painted again.
  FPanel->RepaintView();
  Check("everything repainted");
  EXPECT_GT(FPanel->ViewTileRenderCount(), rendered);

  // A sheet below the current one and one above it.
  for (const size_t s : {size_t{0}, size_t{3}}) {
    TSketraLayer* sheet = FSheets[s];
    const std::string name = "sheet " + std::to_string(s) + ": ";
    auto atTwoZooms = [&](const std::string& AWhat) {
      Check(name + AWhat);
      FPanel->ChangeScale(2);
      Check(name + AWhat + ", then at 75 %");
      Pan(-8, 5, name + AWhat + ", then panned at 75 %");
      FPanel->ChangeScale(3);
      Check(name + AWhat + ", then back at 100 %");
    };
    T2DDrawObjectItem* item = ItemInView(sheet);
    atTwoZooms("item added");
    TFloatRect r = item->Location();
    r.Left += 14;
    r.Right += 14;
    item->SetLocation(r);
    atTwoZooms("item moved");
    FPanel->ChangeScale(2);
    r.Top -= 9;
    r.Bottom -= 9;
    item->SetLocation(r);
    atTwoZooms("item moved while zoomed out");
    sheet->Undo();
    atTwoZooms("item undone");
    sheet->Redo();
    atTwoZooms("item redone");
    // Changed without a word, then the whole view repainted as the editor does.
    item->SetThickness(6);
    item->SetPenColor(QStringLiteral("4278255360"));
    FPanel->RepaintView();
    atTwoZooms("pen changed");
    sheet->SetVisible(false);
    r.Left -= 30;
    r.Right -= 30;
    item->SetLocation(r);
    Check(name + "item moved while hidden");
    sheet->SetVisible(true);
    atTwoZooms("shown again after the move");
    // Deleted as the user does it: its sheet made current, the item picked and deleted.
    FPanel->SetCurPaperLayer(sheet);
    FPanel->SetDrawStyte(DS_Move);
    const TFloatRect v = item->GetAdjustedLocation();
    const int x = static_cast<int>(v.Left + 3), y = static_cast<int>(v.Top + 3);
    FPanel->DoObjectMouseDown(item, TMouseButton::mbLeft, ssLeft, x, y);
    FPanel->MouseUp(TMouseButton::mbLeft, 0, x, y);
    ASSERT_EQ(FPanel->CurDrawObject(), item) << name;
    sheet->DeleteSelectObject();
    Check(name + "item deleted on its sheet, current");
    FPanel->SetCurPaperLayer(FSheets[2]);
    atTwoZooms("item deleted");
    sheet->Undo();
    atTwoZooms("deletion undone");
  }

  // The stack reordered, a sheet recoloured, ink on a sheet that is no longer current.
  FPanel->MovePaperLayer(0, 3);
  Check("bottom sheet moved to the top");
  FPanel->ChangeScale(2);
  Check("reordered, at 75 %");
  FPanel->MovePaperLayer(3, 1);
  Check("moved back down, at 75 %");
  FPanel->ChangeScale(3);
  FSheets[1]->Config()->SetColor(QString::number(0x6000C040u));
  FPanel->RepaintView();
  Check("a sheet recoloured");
  FPanel->SetCurPaperLayer(FSheets[1]);
  Stroke(DS_Pen, {{60, 60}, {120, 90}, {180, 70}}, "pen on sheet 1");
  FPanel->SetCurPaperLayer(FSheets[2]);
  Check("sheet 1 no longer current");
  FPanel->ChangeScale(2);
  Check("its ink at 75 %");
  FPanel->ChangeScale(1);
  Check("50 %");
  FPanel->ChangeScale(0);
  Check("25 %");
  FPanel->ChangeScale(3);
  FPanel->SetCurPaperLayer(FSheets[0]);
  FPanel->SetEraserRadius(8);
  FPanel->ViewMouseEnter();
  Stroke(DS_Eraser, {{60, 60}, {80, 70}, {120, 90}}, "eraser on sheet 0");
  FPanel->SetCurPaperLayer(FSheets[2]);
  Check("sheet 0 no longer current");
  FPanel->ChangeScale(0);
  Check("its erased ink at 25 %");
  FPanel->ChangeScale(3);
  Check("back at 100 % after erasing");
}

// Panning along one axis, the view composes the stack some way past the edge it moves towards and
// copies the next steps' strips from there. What lies there may change between steps: an item added
// or moved just beyond the edge, a sheet hidden, the view zoomed. Each step still shows what a paint
// from scratch shows.
TEST_F(IncrementalViewTest, StepsOfAPanShowChangesBeyondTheEdgeTheyMoveTowards) {
  const struct {
    int DX, DY;
    const char* Name;
  } kDirections[] = {{8, 0, "right"}, {-8, 0, "left"}, {0, 8, "down"}, {0, -6, "up"}};
  for (const auto& d : kDirections) {
    const std::string name = std::string("panning ") + d.Name;
    FPanel->ScrollBy(270 - static_cast<int>(FPanel->ScrollX()), 220 - static_cast<int>(FPanel->ScrollY()));
    Check(name + ": start");
    for (int i = 0; i < 3; ++i) Pan(d.DX, d.DY, name);
    // Just past the edge the view moves towards, on a sheet below the current one and on one above it.
    const int w = FPanel->ViewWidth(), h = FPanel->ViewHeight();
    const QPoint past = d.DX > 0   ? QPoint(w + 12, h / 2)
                        : d.DX < 0 ? QPoint(-40, h / 2)
                        : d.DY > 0 ? QPoint(w / 2, h + 10)
                                   : QPoint(w / 2, -30);
    std::vector<T2DDrawObjectItem*> added;
    for (TSketraLayer* sheet : {FSheets[0], FSheets[3]}) {
      T2DDrawObjectItem* item = sheet->CreateDrawObject(DS_Ellipse);
      const QPointF tl = FPanel->ControlToBitmap(past.x(), past.y());
      item->SetLocation(TFloatRect{static_cast<TFloat>(tl.x()), static_cast<TFloat>(tl.y()),
                                   static_cast<TFloat>(tl.x() + 26), static_cast<TFloat>(tl.y() + 18)});
      added.push_back(item);
    }
    Check(name + ": items added past the edge");
    for (int i = 0; i < 6; ++i) Pan(d.DX, d.DY, name + " onto the new items");
    TFloatRect r = added[0]->Location();
    r.Left += 10, r.Right += 10, r.Top += 6, r.Bottom += 6;
    added[0]->SetLocation(r);
    Check(name + ": an item moved");
    for (int i = 0; i < 4; ++i) Pan(d.DX, d.DY, name + " after the move");
    FSheets[3]->SetVisible(false);
    Check(name + ": a sheet hidden");
    for (int i = 0; i < 4; ++i) Pan(d.DX, d.DY, name + " with the sheet hidden");
    FSheets[3]->SetVisible(true);
    FPanel->ChangeScale(2);
    Check(name + ": at 75 %");
    for (int i = 0; i < 4; ++i) Pan(d.DX, d.DY, name + " at 75 %");
    FPanel->ChangeScale(3);
    Check(name + ": back at 100 %");
    for (int i = 0; i < 3; ++i) Pan(-d.DX, -d.DY, name + ", then back");
  }
}

// With a budget too small for them, tiles out of sight and of other zoom levels are dropped, and the
// view still shows the same.
TEST_F(IncrementalViewTest, TilesOverTheirBudgetAreDroppedWithoutChangingTheView) {
  FPanel->SetViewTileBudget(1);
  Check("first paint");
  for (int step : {2, 3, 1, 3}) {
    FPanel->ChangeScale(step);
    Check("zoom to step " + std::to_string(step));
    EXPECT_LE(FPanel->ViewTileBytes(), size_t{64 * 64 * 4} * 4 * 40) << "only what is in sight stays";
  }
  for (int i = 0; i < 8; ++i) Pan(40, 30, "pan over the budget");
}

// The caches show what the layers paint one over the other on the picture, where the ink and items of
// each sheet, the current one too, are painted on a clear sheet of their own first and laid over the
// rest as one. Washes between two sheets' tiles are folded into one colour and rounded once rather than
// once each: that may differ from laying them in turn by 2 in a channel.
TEST_F(IncrementalViewTest, TheCachesShowWhatTheLayersPaintInTurn) {
  FPanel->SetProjectString(QString());
  FPanel->ScrollBy(30, 20);
  FPanel->PaintView(FView);
  ExpectNearPaintedInTurn("scrolled");
}

// Sixteen more sheets, with nothing on them but washes from nearly clear to nearly opaque, over the
// pattern's every channel value: the folded washes stay within 2 of laying them in turn, below the
// current sheet and above it, and folding never depends on which part of the view is composed.
TEST_F(IncrementalViewTest, ManyWashesShowWithinTwoOfLayingThemInTurn) {
  const quint32 alphas[] = {0x01, 0x08, 0x20, 0x40, 0x7F, 0x80, 0xC0, 0xFE};
  std::vector<TSketraLayer*> added;
  for (int i = 0; i < 16; ++i) {
    const quint32 colour =
        (alphas[i % 8] << 24) | ((0x00FF8040u >> (i % 5)) ^ (0x00102030u * static_cast<quint32>(i)));
    TSketraLayer* sheet = FPanel->Create2DLayer(colour);
    ASSERT_NE(sheet, nullptr);
    added.push_back(sheet);
  }
  FPanel->SetProjectString(QString());
  for (TSketraLayer* current : {FSheets[0], added[7], added.back()}) {
    FPanel->SetCurPaperLayer(current);
    Check("current sheet changed");
    ExpectNearPaintedInTurn("current sheet changed");
  }
  added[3]->SetVisible(false);
  Check("a bare sheet hidden");
  Pan(-6, 4, "panned over the washes");
  FSheets[1]->SetVisible(false);
  Check("a sheet with items hidden");
  ExpectNearPaintedInTurn("a sheet with items hidden");
  // At 25 % the picture, and so the washes, cover only part of the view, and of the tiles at its edge.
  FPanel->ChangeScale(0);
  Check("zoomed out past the picture's edges");
  ExpectNearPaintedInTurn("zoomed out past the picture's edges");
}

// The washes shown weaker or not at all: the view follows each change of strength through pans, zooms,
// a change of the current sheet and a hidden sheet as a paint from nothing does, and shows what the
// layers paint in turn. With no wash left to fold, the sheets' tiles are still laid tile by tile.
TEST_F(IncrementalViewTest, WashStrengthShowsAsAPaintFromNothingAndInTurn) {
  FPanel->SetProjectString(QString());
  Check("full strength");
  for (int percent : {0, 35, 100, 1, 0}) {
    const std::string at = " at " + std::to_string(percent) + " %";
    FPanel->SetWashStrength(percent);
    ASSERT_EQ(FPanel->WashStrength(), percent);
    Check("strength changed" + at);
    ExpectNearPaintedInTurn("strength changed" + at);
    Pan(10, 0, "panned" + at);
    Pan(0, -6, "panned up" + at);
    FPanel->ChangeScale(2);
    Check("75 %" + at);
    FPanel->ChangeScale(0);
    Check("25 %" + at);
    FPanel->ChangeScale(3);
    FPanel->SetCurPaperLayer(FSheets[0]);
    Check("bottom sheet current" + at);
    FSheets[1]->SetVisible(false);
    Check("a sheet hidden" + at);
    ExpectNearPaintedInTurn("a sheet hidden" + at);
    FSheets[1]->SetVisible(true);
    FPanel->SetCurPaperLayer(FSheets[2]);
    Check("back" + at);
  }
  FPanel->SetWashStrength(250);
  EXPECT_EQ(FPanel->WashStrength(), 100);
  FPanel->SetWashStrength(-5);
  EXPECT_EQ(FPanel->WashStrength(), 0);
}

// A note being edited draws a frame around its editor box, which lies in the view's own coordinates;
// composed in parts, the frame still lands where a whole paint puts it.
TEST_F(IncrementalViewTest, ANoteBeingEditedIsComposedInPartsAsAWhole) {
  TRecordingEditor editor;
  FPanel->SetEditor(&editor);
  // Painted before the note exists: the view must find the new note when it next pans.
  Check("before the note");
  auto* note = dynamic_cast<T2DTextItem*>(FSheets[2]->CreateDrawObject(DS_Text));
  ASSERT_NE(note, nullptr);
  note->SetEditor(&editor);
  const QPointF tl = FPanel->ControlToBitmap(120, 90);
  note->SetLocation(TFloatRect{static_cast<TFloat>(tl.x()), static_cast<TFloat>(tl.y()),
                               static_cast<TFloat>(tl.x() + 150), static_cast<TFloat>(tl.y() + 70)});
  note->ShowEditor();
  ASSERT_TRUE(note->IsEditMode());
  Pan(-8, 0, "pan as the note opens");
  Check("editing");
  // A shape of a lower sheet moving under the note: the note is composed again in a part.
  T2DDrawObjectItem* below = FSheets[1]->CreateDrawObject(DS_Rectangle);
  const QPointF p = FPanel->ControlToBitmap(100, 80);
  for (int i = 0; i < 4; ++i) {
    const auto x = static_cast<TFloat>(p.x() + 12 * i), y = static_cast<TFloat>(p.y() + 5 * i);
    below->SetLocation(TFloatRect{x, y, x + 60, y + 40});
    Check("a shape moving under the note");
  }
  for (int i = 0; i < 4; ++i) Pan(-8, 0, "pan while editing");
  for (int i = 0; i < 3; ++i) Pan(0, 6, "pan down while editing");
  FPanel->SetEditor(nullptr);
  note->SetEditor(nullptr);
}

// A change repaints only the part of the view it touched, and the view widget is told just that part.
TEST_F(IncrementalViewTest, APenPointOrAnItemStepRepaintsOnlyWhereItWas) {
  FPanel->PaintView(FView);
  FPanel->SetDrawStyte(DS_Pen);
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 100);
  FPanel->PaintView(FView);
  FTick += 10;
  FPanel->MouseMove(ssLeft, 104, 103);
  FPanel->PaintView(FView);
  const QRect pen = FPanel->PaintedRegion().boundingRect();
  EXPECT_FALSE(pen.isEmpty());
  EXPECT_TRUE(pen.contains(QPoint(102, 101)));
  EXPECT_LT(pen.width() * pen.height(), 64 * 64) << "a pen point repaints a small square";
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 104, 103);

  // Nothing changed: nothing painted.
  FPanel->PaintView(FView);
  FPanel->PaintView(FView);
  EXPECT_TRUE(FPanel->PaintedRegion().isEmpty());

  // A pan paints the whole view (it moved) but composes only the strip.
  const int composites = FPanel->CompositeCount();
  FPanel->ScrollBy(8, 0);
  FPanel->PaintView(FView);
  EXPECT_EQ(FPanel->PaintedRegion().boundingRect(), QRect(0, 0, FPanel->ViewWidth(), FPanel->ViewHeight()));
  EXPECT_EQ(FPanel->CompositeCount(), composites + 1);
}

// Pictures are drawn by a painter, which does not say where it drew: the sheets' tiles still take
// every pixel of them, turned or not, at every zoom and as they move.
TEST_F(IncrementalViewTest, PicturesOnSheetsBelowShowInTheirTilesAsTheyArePainted) {
  QImage photo(60, 40, QImage::Format_ARGB32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) photo.setPixel(x, y, qRgba(x * 4, y * 6, 200, x < 10 ? 128 : 255));
  const QString png = FTemp.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(photo.save(png, "PNG"));
  std::vector<T2DPictureItem*> pictures;
  for (int i = 0; i < 3; ++i) {
    auto* picture =
        static_cast<T2DPictureItem*>(FSheets[static_cast<size_t>(i % 2)]->CreateDrawObject(DS_Picture));
    ASSERT_NE(picture, nullptr);
    picture->SetFileName(png);
    // Where the view shows it.
    const QPointF at = FPanel->ControlToBitmap(20 + 110 * i, 30 + 50 * i);
    const auto x = static_cast<TFloat>(at.x()), y = static_cast<TFloat>(at.y());
    picture->SetLocation(TFloatRect{x, y, x + 90, y + 60});
    if (i != 0) picture->SetAngle(17 + 20 * i);
    pictures.push_back(picture);
  }
  Check("first paint");
  // The pictures are there to be seen.
  TBitmap32 without;
  for (T2DPictureItem* picture : pictures) picture->SetVisible(false);
  FPanel->PaintViewFromScratch(without);
  for (T2DPictureItem* picture : pictures) picture->SetVisible(true);
  EXPECT_GT(Compare(FView, without).Max, 0);
  Pan(8, 0, "pan right");
  Pan(0, 40, "pan down");
  for (const double scale : {0.5, 2.0, 1.0}) {
    FPanel->SetScale(scale);
    Check("zoom " + std::to_string(scale));
  }
  const QPointF to = FPanel->ControlToBitmap(150, 120);
  pictures[1]->SetLocation(TFloatRect{static_cast<TFloat>(to.x()), static_cast<TFloat>(to.y()),
                                      static_cast<TFloat>(to.x() + 90), static_cast<TFloat>(to.y() + 60)});
  Check("a turned picture moved");
  pictures[0]->SetAngle(40);
  Check("a picture turned");
  pictures[2]->SetVisible(false);
  Check("a picture hidden");
}

// Whatever a layer paints lies inside the bounds the compositor culls it by, for every kind of item,
// turned or not, at every zoom, and for the selection frame around it.
TEST_F(IncrementalViewTest, EveryItemPaintsInsideItsBounds) {
  const T2DDrawStyte kinds[] = {DS_Straight,   DS_Arrow,         DS_Rectangle,  DS_RoundRect,
                                DS_CloudRect,  DS_Ellipse,       DS_Text,       DS_ColorText,
                                DS_AffineLine, DS_TextRoundRect, DS_TextEllipse};
  TSketraLayer* sheet = FSheets[2];
  FPanel->SetCurPaperLayer(sheet);
  for (const double scale : {0.25, 1.0, 3.0}) {
    for (const T2DDrawStyte kind : kinds) {
      for (const int angle : {0, 35}) {
        for (const int thickness : {1, 6}) {
          const std::string what = "kind " + std::to_string(kind) + " at " + std::to_string(scale) + ", " +
                                   std::to_string(angle) + " degrees, thickness " + std::to_string(thickness);
          T2DDrawObjectItem* item = sheet->CreateDrawObject(kind);
          ASSERT_NE(item, nullptr) << what;
          FPanel->SetScale(scale);
          item->SetThickness(thickness);
          item->SetLocation(TFloatRect{60, 40, 150, 100});
          if (auto* affine = dynamic_cast<T2DAffineItem*>(item)) affine->SetAngle(angle);
          const QRect view(0, 0, 800, 800);
          TBitmap32 alone(800, 800);
          item->Paint(alone);
          FPanel->AttachToFrame(item);
          TBitmap32 framed(800, 800);
          FPanel->RBLayer()->Paint(framed);
          EXPECT_EQ(PaintedOutside(alone, TViewCompositor::PaintBounds(item, view)), 0) << what;
          EXPECT_EQ(PaintedOutside(framed, TViewCompositor::PaintBounds(FPanel->RBLayer(), view)), 0)
              << what << " (frame)";
          FPanel->DetachFrame();
          item->SetVisible(false);
        }
      }
    }
  }
}

// At 100 % ink is laid from what each block remembers of where its ink lies, zoomed out to a half or a
// quarter from reduced copies of its blocks; a block that changes, however it is written or taken
// away, shows its change at once, exactly as a fresh copy of the ink.
TEST(InkScaledBlocks, AChangedBlockShowsAtEveryZoom) {
  struct TCase {
    const char* What;
    std::function<void(TInkLayer&)> Change;
  };
  const std::vector<TCase> cases = {
      {"painted over",
       [](TInkLayer& AInk) {
         AInk.PaintOver(QRect(70, 10, 60, 50), [](TBitmap32& ABuffer) {
           ABuffer.FillRectTS({0, 0, 60, 50}, 0xC000A0FFu);
         });
       }},
      {"erased",
       [](TInkLayer& AInk) {
         for (int x = 10; x < 60; ++x) AInk.ErasePixel(x, 20);
       }},
      {"emptied", [](TInkLayer& AInk) { AInk.Fill(0); }},
      {"filled", [](TInkLayer& AInk) { AInk.Fill(0x40000080u); }},
      {"a row written",
       [](TInkLayer& AInk) {
         std::vector<quint32> row(200, 0x80FF00FFu);
         AInk.WriteRow(20, row.data());
       }},
      {"assigned",
       [](TInkLayer& AInk) {
         QImage other(200, 150, QImage::Format_ARGB32);
         other.fill(0);
         for (int x = 0; x < 200; ++x) other.setPixel(x, 30, 0xFF204060u);
         AInk.Assign(other);
       }},
      {"taken from another",
       [](TInkLayer& AInk) {
         TInkLayer other;
         other.SetSize(200, 150);
         other.PaintOver(QRect(0, 0, 200, 150), [](TBitmap32& ABuffer) {
           ABuffer.FillRectTS({90, 5, 110, 75}, 0xFF0000FFu);
         });
         EXPECT_TRUE(AInk.TakeInk(other));
       }},
  };
  for (const TCase& c : cases) {
    for (const double scale : {1.0, 0.5, 0.25}) {
      SCOPED_TRACE(std::string(c.What) + " at " + std::to_string(scale));
      TLayerCollection layers;
      TViewMapping mapping;
      mapping.ScaleX = mapping.ScaleY = scale;
      mapping.OffsetX = 7;
      mapping.OffsetY = 3;
      layers.SetMapping(mapping);
      TInkLayer ink(&layers);
      ink.SetScaled(true);
      ink.SetSize(200, 150);
      ink.SetLocation(TFloatRect{0, 0, 200, 150});
      ink.PaintOver(QRect(0, 0, 130, 90), [](TBitmap32& ABuffer) {
        ABuffer.FillRectTS({5, 5, 120, 80}, 0x80FF2000u);
      });
      TBitmap32 before(120, 90);
      ink.Paint(before);
      EXPECT_NE(before.Pixel(7 + static_cast<int>(30 * scale), 3 + static_cast<int>(20 * scale)), 0u);
      c.Change(ink);
      TBitmap32 after(120, 90);
      ink.Paint(after);
      TInkLayer fresh(&layers);
      fresh.SetScaled(true);
      fresh.Assign(ink.ToImage());
      fresh.SetLocation(TFloatRect{0, 0, 200, 150});
      TBitmap32 expected(120, 90);
      fresh.Paint(expected);
      const TDifference d = Compare(after, expected);
      EXPECT_EQ(d.Max, 0) << "at (" << d.At.x() << ", " << d.At.y() << ")";
      EXPECT_GT(Compare(before, after).Max, 0) << "the change shows";
    }
  }
}

}  // namespace
