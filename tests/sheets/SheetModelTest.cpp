#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "SheetTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/T2DTextItem.h"
#include "platform/json/JsonWriter.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/raster/TouchedGroups.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"

namespace {

constexpr TColor32 kInk = 0xFF0000FFu;

int InkCount(const TInkLayer& ABitmap, const QRect& AArea) {
  int n = 0;
  for (int y = AArea.top(); y <= AArea.bottom(); ++y)
    for (int x = AArea.left(); x <= AArea.right(); ++x)
      if (ABitmap.Pixel(x, y) != 0) ++n;
  return n;
}

class SheetModelTest : public SheetFixture {};

TEST_F(SheetModelTest, TileGridFollowsPictureAndTileSize) {
  TSketraLayer* sheet = NewSheet();
  EXPECT_EQ(sheet->TileColumns(), 3);  // 300 / 128 rounded up
  EXPECT_EQ(sheet->TileRows(), 2);
  TInkLayer* last = sheet->CreateLineLayer(2, 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(sheet->LineLayerCount(), 6);
  EXPECT_EQ(sheet->LineLayer(5), last);
  EXPECT_EQ(last->Width(), 300 - 256);
  EXPECT_EQ(last->Height(), 200 - 128);
  EXPECT_EQ(last->Location(), (TFloatRect{256, 128, 300, 200}));
  EXPECT_EQ(sheet->LineLayer(0), nullptr);
}

TEST_F(SheetModelTest, LoadingAPictureMakesOneTileCoverIt) {
  auto panel = std::make_unique<T2DDrawPanel>();
  panel->SetViewSize(500, 100);
  QImage image(300, 700, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  // A PNG under a wrong extension is renamed to what it is.
  const QString file = FTemp.filePath(QStringLiteral("base.jpg"));
  ASSERT_TRUE(image.save(file, "PNG"));
  ASSERT_TRUE(panel->LoadPicture(file));
  EXPECT_EQ(LineTileSize, 700u);
  EXPECT_TRUE(QFileInfo::exists(FTemp.filePath(QStringLiteral("base.png"))));
  EXPECT_FALSE(QFileInfo::exists(file));
  TSketraLayer* sheet = panel->Create2DLayer(0x80FF0000u);
  EXPECT_EQ(sheet->TileColumns(), 1);
  EXPECT_EQ(sheet->TileRows(), 1);
}

TEST_F(SheetModelTest, UnknownPictureTypeReportsAnError) {
  const QString file = FTemp.filePath(QStringLiteral("junk.png"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("hello");
  f.close();
  T2DDrawPanel panel;
  QString reported;
  panel.OnLoadErrorEvent = [&](const QString& AFile) { reported = AFile; };
  EXPECT_FALSE(panel.LoadPicture(file));
  EXPECT_FALSE(panel.IsLoadPicture());
  EXPECT_EQ(reported, file);
}

TEST_F(SheetModelTest, ErasingNearATileEdgeTouchesOnlyThatTile) {
  TSketraLayer* sheet = NewSheet();
  TInkLayer* left = sheet->CreateLineLayer(0, 0);
  TInkLayer* right = sheet->CreateLineLayer(1, 0);
  left->Fill(kInk);
  right->Fill(kInk);
  FPanel->SetEraserRadius(10);
  sheet->EraseAt(124, 50);  // 3 pixels from the right edge of tile 0 (x 127)
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(sheet->LineDirty());
  // Inside tile 0 the disc is cleared up to its edge ...
  EXPECT_EQ(left->Pixel(124, 50), 0u);
  EXPECT_EQ(left->Pixel(127, 50), 0u);
  EXPECT_EQ(left->Pixel(114, 50), 0u);
  EXPECT_EQ(left->Pixel(113, 50), kInk);
  EXPECT_EQ(left->Pixel(124, 39), kInk);
  // ... and the neighbouring tile keeps its ink.
  EXPECT_EQ(InkCount(*right, right->BoundsRect()), 128 * 128);
}

TEST_F(SheetModelTest, ErasingEmptyPixelsLeavesTheSheetUnmodified) {
  TSketraLayer* sheet = NewSheet();
  sheet->CreateLineLayer(0, 0);
  sheet->EraseAt(20, 20);   // an empty tile
  sheet->EraseAt(200, 20);  // no tile there
  sheet->EraseAt(-5, 20);
  sheet->EraseAt(5000, 20);
  EXPECT_FALSE(sheet->Modified());
  EXPECT_FALSE(sheet->LineDirty());
}

TEST_F(SheetModelTest, FlushPaintsIntoEveryTileTheStrokeCrosses) {
  TSketraLayer* sheet = NewSheet();
  T2DLineItem* stroke = sheet->DrawLineObject();
  stroke->SetPenColor(QStringLiteral("4278190335"));
  stroke->SetThickness(3);
  stroke->AddPoint(20, 20);
  stroke->AddPoint(280, 180);
  sheet->SetLineDirty(true);
  sheet->FlushLine();
  EXPECT_FALSE(sheet->LineDirty());
  EXPECT_TRUE(sheet->Modified());
  ASSERT_NE(sheet->LineLayer(0), nullptr);
  ASSERT_NE(sheet->LineLayer(5), nullptr);
  EXPECT_GT(InkCount(*sheet->LineLayer(0), QRect(15, 15, 10, 10)), 0);
  EXPECT_GT(InkCount(*sheet->LineLayer(5), QRect(280 - 256 - 5, 180 - 128 - 5, 10, 10)), 0);
  // The last point stays so that the next flush joins this one.
  ASSERT_EQ(stroke->Count(), 1);
  EXPECT_FLOAT_EQ(stroke->GetItems(0)->X(), 280);
}

TEST_F(SheetModelTest, StrokeAtTheRightEdgeOfATileMultipleWideIsPainted) {
  auto panel = MakePanel(256, 128);
  TSketraLayer* sheet = NewSheetOn(*panel);
  ASSERT_EQ(sheet->TileColumns(), 2);
  ASSERT_EQ(sheet->TileRows(), 1);
  T2DLineItem* stroke = sheet->DrawLineObject();
  stroke->SetPenColor(QStringLiteral("4278190335"));
  stroke->SetThickness(3);
  stroke->AddPoint(200, 60);
  stroke->AddPoint(255, 60);
  sheet->FlushLine();
  ASSERT_NE(sheet->LineLayer(1), nullptr);
  EXPECT_GT(InkCount(*sheet->LineLayer(1), QRect(200 - 128, 55, 55, 10)), 40);
}

TEST_F(SheetModelTest, OtherUsersSheetNeverBecomesModifiedAndMakesNoCommands) {
  FPanel->SetInited();
  TSketraLayer* sheet = NewSheet(11, 99);
  EXPECT_FALSE(sheet->CanEdit());
  sheet->SetModified(true);
  EXPECT_FALSE(sheet->Modified());
  T2DDrawObjectItem* item = sheet->CreateDrawObject(DS_Rectangle);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->CanEdit);
  EXPECT_FALSE(sheet->CanUndo());
  EXPECT_EQ(sheet->CommandCount(), 0);
  sheet->CreateLineLayer(0, 0)->Fill(kInk);
  sheet->EraseAt(10, 10);
  EXPECT_FALSE(sheet->Modified());
  // Nor can its items be deleted or pasted onto.
  FPanel->SetCurDrawObject(item);
  sheet->DeleteSelectObject();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
}

TEST_F(SheetModelTest, ModifiedRuleForUnownedAndOwnSheets) {
  TSketraLayer* own = NewSheet(11, 7);
  TSketraLayer* unowned = NewSheet(12, 0);
  own->SetModified(true);
  unowned->SetModified(true);
  EXPECT_TRUE(own->Modified());
  EXPECT_TRUE(unowned->Modified());
  own->SetModified(false);
  EXPECT_FALSE(own->Modified());
}

TEST_F(SheetModelTest, ItemFactoryAppliesPenStyleAndTextDefaults) {
  TSketraLayer* sheet = NewSheet();
  sheet->PenStyte()->SetPenColor(PC_Blue);
  sheet->PenStyte()->SetPenThickness(PT_Three);
  T2DDrawObjectItem* rect = sheet->CreateDrawObject(DS_Rectangle);
  EXPECT_EQ(rect->PenColor(), QStringLiteral("4278190335"));
  EXPECT_EQ(rect->Thickness(), 6);
  EXPECT_EQ(rect->DrawStyte, DS_Rectangle);
  T2DDrawObjectItem* note = sheet->CreateDrawObject(DS_TextEllipse);
  EXPECT_EQ(note->PenColor(), QStringLiteral("4294901760"));
  for (T2DDrawStyte none : {DS_None, DS_Move, DS_Handle, DS_Pen, DS_Eraser})
    EXPECT_EQ(sheet->CreateDrawObject(none), nullptr);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);
  EXPECT_EQ(sheet->DrawObjectList().Last(), note);
}

TEST_F(SheetModelTest, PasteOffsetsAdvanceAndRestartAtTheVisibleEdge) {
  FPanel->SetInited();
  TSketraLayer* sheet = NewSheet();
  T2DDrawObjectItem* rect = sheet->CreateDrawObject(DS_Rectangle);
  rect->SetLocation(TFloatRect{10, 10, 110, 60});
  FPanel->SetCurDrawObject(rect);
  sheet->CopyToClipBoard();
  std::vector<float> lefts;
  for (int i = 0; i < 3; ++i) {
    sheet->CopyFromClipBoard();
    ASSERT_EQ(sheet->DrawObjectList().Count(), 2 + i);
    lefts.push_back(sheet->DrawObjectList().Last()->Location().Left);
    EXPECT_EQ(sheet->DrawObjectList().Last()->Location().Top, lefts.back());
  }
  EXPECT_EQ(lefts, (std::vector<float>{40, 70, 100}));
  EXPECT_TRUE(sheet->Modified());

  // A copy that would pass the visible right and bottom edges starts again at the visible left/top.
  T2DDrawObjectItem* big = sheet->CreateDrawObject(DS_Rectangle);
  big->SetLocation(TFloatRect{150, 100, 280, 180});
  FPanel->SetCurDrawObject(big);
  sheet->CopyToClipBoard();
  sheet->CopyFromClipBoard();
  EXPECT_EQ(sheet->DrawObjectList().Last()->Location(), (TFloatRect{0, 0, 130, 80}));
  sheet->CopyFromClipBoard();
  EXPECT_EQ(sheet->DrawObjectList().Last()->Location(), (TFloatRect{30, 30, 160, 110}));
}

TEST_F(SheetModelTest, PasteOfGarbageOrOnOthersSheetsMakesNothing) {
  TSketraLayer* own = NewSheet(11, 7);
  auto* mime = new QMimeData();
  mime->setData(GClipboardFormat, QByteArray("{\0\"\0", 4));
  QGuiApplication::clipboard()->setMimeData(mime);
  own->CopyFromClipBoard();
  EXPECT_EQ(own->DrawObjectList().Count(), 0);

  T2DDrawObjectItem* rect = own->CreateDrawObject(DS_Rectangle);
  FPanel->SetCurDrawObject(rect);
  own->CopyToClipBoard();
  TSketraLayer* other = NewSheet(12, 99);
  other->CopyFromClipBoard();
  EXPECT_EQ(other->DrawObjectList().Count(), 0);
}

namespace {

// Puts an item on the clipboard in the editor's own format, as a copy does.
void ClipItem(int AKind, const QString& AJson) {
  QString text = QStringLiteral("{\"class\":%1,\"value\":").arg(AKind);
  sketra::json::AppendEscapedString(text, AJson);
  text += QLatin1Char('}');
  auto* mime = new QMimeData();
  mime->setData(GClipboardFormat, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace

TEST_F(SheetModelTest, PastedItemsOutsideTheDrawableRangeAreRefused) {
  FPanel->SetInited();
  struct Case {
    const char* Name;
    T2DDrawStyte Kind;
    const char* Json;
    bool Pasted;
  };
  const Case cases[] = {
      {"rectangle at the limits", DS_Rectangle,
       R"({"thickness":100,"left":-1000000,"top":-1000000,"right":1000000,"bottom":1000000})", true},
      {"stroke at the limits", DS_AffineLine,
       R"({"left":0,"top":0,"right":10,"bottom":10,"offsetx":-2000000,"basewidth":2000000,)"
       R"("pointlist":"{\"collearray\":[{\"x\":-1000000,\"y\":1000000}]}"})",
       true},
      {"cloud as wide as int allows", DS_CloudRect,
       R"({"left":0,"top":0,"right":2147483647,"bottom":2147483647})", false},
      {"ellipse callout 1e8 wide", DS_TextEllipse, R"({"left":0,"top":0,"right":100000000,"bottom":50})",
       false},
      {"coloured text 2e9 wide", DS_ColorText, R"({"left":0,"top":0,"right":2000000000,"bottom":50})", false},
      {"thick line", DS_Straight, R"({"thickness":101,"left":0,"top":0,"right":10,"bottom":10})", false},
      {"stroke point far out", DS_AffineLine,
       R"({"left":0,"top":0,"right":10,"bottom":10,"pointlist":"{\"collearray\":[{\"x\":0,\"y\":1000001}]}"})",
       false},
      {"text collapsed from a huge size", DS_Text,
       R"({"left":0,"top":0,"right":10,"bottom":10,"width":3000000})", false},
  };
  TSketraLayer* sheet = NewSheet();
  for (const Case& c : cases) {
    const int before = sheet->DrawObjectList().Count();
    ClipItem(c.Kind, QString::fromUtf8(c.Json));
    sheet->CopyFromClipBoard();
    EXPECT_EQ(sheet->DrawObjectList().Count(), before + (c.Pasted ? 1 : 0)) << c.Name;
  }
  // A refused paste leaves nothing to undo.
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);
  sheet->Undo();
  sheet->Undo();
  EXPECT_FALSE(sheet->CanUndo());
}

TEST_F(SheetModelTest, HidingHidesEveryLayerAndDropsTheSelection) {
  TSketraLayer* sheet = NewSheet();
  T2DDrawObjectItem* rect = sheet->CreateDrawObject(DS_Rectangle);
  TInkLayer* tile = sheet->CreateLineLayer(0, 0);
  FPanel->SetCurDrawObject(rect);
  sheet->SetVisible(false);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
  EXPECT_FALSE(rect->Visible());
  EXPECT_FALSE(tile->Visible());
  EXPECT_FALSE(sheet->BGLayer()->Visible());
  sheet->SetVisible(true);
  EXPECT_TRUE(rect->Visible());
  EXPECT_TRUE(tile->Visible());
}

TEST_F(SheetModelTest, BringToFrontRestacksTheSheetInOrder) {
  TSketraLayer* lower = NewSheet(11);
  T2DDrawObjectItem* a = lower->CreateDrawObject(DS_Rectangle);
  TInkLayer* tile = lower->CreateLineLayer(0, 0);
  TSketraLayer* upper = NewSheet(12);
  upper->CreateDrawObject(DS_Ellipse);
  lower->BringToFront();
  const TLayerCollection& layers = FPanel->Layers();
  const int n = layers.Count();
  EXPECT_EQ(layers.Items(n - 1), a);
  EXPECT_EQ(layers.Items(n - 2), tile);
  EXPECT_EQ(layers.Items(n - 3), static_cast<TCustomLayer*>(lower->BGLayer()));
}

TEST_F(SheetModelTest, PanelSheetListAndCurrentSheet) {
  TSketraLayer* a = NewSheet(1);
  TSketraLayer* b = NewSheet(2);
  TSketraLayer* c = NewSheet(3);
  EXPECT_EQ(FPanel->CurPaperLayer(), c);
  EXPECT_EQ(FPanel->CurPaperIndex(), 3);
  EXPECT_EQ(FPanel->GetLayer(2), b);
  EXPECT_EQ(FPanel->GetLayer(9), nullptr);
  EXPECT_EQ(a->GetLayerColor(), 0x40FF0000u);
  c->SetVisible(false);
  FPanel->SelectNextCurPaperLayer();
  EXPECT_EQ(FPanel->CurPaperLayer(), b);
  TSketraLayer* removed = nullptr;
  FPanel->OnRemoveLayer = [&](TSketraLayer* ALayer) { removed = ALayer; };
  FPanel->Remove2DLayer(2);
  EXPECT_EQ(removed, b);
  EXPECT_EQ(FPanel->CurPaperLayer(), nullptr);
  EXPECT_EQ(FPanel->PaperLayerList().Count(), 2);
}

TEST_F(SheetModelTest, CleanEmptiesItemsTilesAndHistory) {
  FPanel->SetInited();
  TSketraLayer* sheet = NewSheet();
  sheet->CreateDrawObject(DS_Rectangle);
  sheet->CreateDrawObject(DS_Ellipse);
  sheet->Undo();
  sheet->CreateLineLayer(1, 1);
  const int before = FPanel->Layers().Count();
  sheet->Clean();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  EXPECT_EQ(sheet->CacheObjectList().Count(), 0);
  EXPECT_EQ(sheet->LineLayerCount(), 0);
  EXPECT_FALSE(sheet->CanUndo());
  EXPECT_FALSE(sheet->CanRedo());
  EXPECT_EQ(FPanel->Layers().Count(), before - 3);
}

}  // namespace

namespace {

TEST(InkLayerTest, InkIsHeldOnlyInBlocksThatHaveInk) {
  TInkLayer layer;
  layer.SetSize(4000, 3000);
  EXPECT_EQ(layer.BlockCount(), 0);
  EXPECT_FALSE(layer.AnyInk());
  layer.PaintOver(QRect(3990, 2990, 100, 100), [](TBitmap32& ABuffer) {
    EXPECT_EQ(ABuffer.Width(), 10);  // clipped to the tile
    ABuffer.FillRectTS(TRect{0, 0, 10, 10}, 0x800000FFu);
  });
  EXPECT_EQ(layer.BlockCount(), 1);
  EXPECT_EQ(layer.Pixel(3995, 2995), 0x800000FFu);
  EXPECT_EQ(layer.Pixel(3989, 2995), 0u);
  // Paint over a block boundary: only the blocks touched are made.
  layer.PaintOver(QRect(60, 60, 8, 8), [](TBitmap32& ABuffer) {
    ABuffer.FillRectTS(TRect{0, 0, 8, 8}, kInk);
  });
  EXPECT_EQ(layer.BlockCount(), 5);
  const QImage whole = layer.ToImage();
  TInkLayer copy;
  copy.Assign(whole);
  EXPECT_EQ(copy.BlockCount(), 5);
  EXPECT_EQ(copy.ToImage(), whole);
  EXPECT_TRUE(copy.ErasePixel(3995, 2995));
  EXPECT_FALSE(copy.ErasePixel(3995, 2995));
  EXPECT_FALSE(copy.ErasePixel(100, 100));
  EXPECT_EQ(copy.Pixel(3995, 2995), 0u);
}

// Ink laid pixel for pixel over a view gives what a painter gives, within one unit a channel (the
// view's blend rounds exactly, Qt's a little lower now and then), and marks where it changed pixels;
// laid at a fraction of a pixel it is drawn by the painter and says it does not know where.
TEST(InkLayerTest, InkLaidPixelForPixelIsWhatAPainterLaysAndMarksWhereItLies) {
  TInkLayer layer;
  layer.SetSize(200, 150);
  layer.PaintOver(QRect(0, 0, 200, 150), [](TBitmap32& ABuffer) {
    ABuffer.FillRectTS(TRect{10, 10, 150, 14}, 0xC0FF0000u);
    ABuffer.FillRectTS(TRect{60, 0, 63, 150}, 0x5000FF00u);
    ABuffer.FillRectTS(TRect{130, 100, 200, 150}, 0xFF0000FFu);
    for (int x = 0; x < 200; x += 3) ABuffer.BlendPixel(x, 80 + x % 17, 0x7F808080u);
  });
  const QImage ink = layer.ToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const QPointF at : {QPointF(13, 7), QPointF(-20, -9), QPointF(13.5, 7)}) {
    const auto x = static_cast<TFloat>(at.x()), y = static_cast<TFloat>(at.y());
    layer.SetLocation(TFloatRect{x, y, x + 200, y + 150});
    TBitmap32 view(260, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 260; ++x)
        view.SetPixel(x, y, 0xFF000000u | static_cast<quint32>(x * 977 + y * 131));
    QImage expected = view.Image().copy();
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(QRectF(at, QSizeF(200, 150)), ink);
    }
    const QImage before = view.Image().copy();
    TTouchedGroups touched;
    touched.Reset(260, 200);
    view.TrackTouches(&touched);
    layer.Paint(view);
    const bool whole = at.x() == std::floor(at.x());
    EXPECT_EQ(touched.TakeUnknown(), !whole) << at.x();
    int worst = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 260; ++x) {
        const QRgb got = view.Image().pixel(x, y), want = expected.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want)), std::abs(qAlpha(got) - qAlpha(want))});
        if (whole && got != before.pixel(x, y)) {
          EXPECT_TRUE(touched.Marked(x, y)) << x << "," << y << " unmarked";
        }
      }
    EXPECT_LE(worst, whole ? 1 : 0) << at.x();
  }
}

}  // namespace
