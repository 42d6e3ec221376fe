#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <cmath>
#include <utility>
#include <vector>

#include "SheetTestSupport.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TSheetItemMenu.h"
#include "canvas/ViewCursors.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"

namespace {

// Voice notes are driven here without sound devices: the engine finds none and stays closed.
const bool kNoSoundServer = [] {
  qputenv("PULSE_SERVER", "unix:/nonexistent/sketra-tests-have-no-sound-server");
  return true;
}();

// The user's hand on the view: presses, moves and releases through the panel's entry points, with a
// clock that advances 10 ms per move.
class DrawPanelInputTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    Prepare(*FPanel);
    FSheet = NewSheet(11);
  }

  void Prepare(T2DDrawPanel& APanel) {
    APanel.TickCount = [this] { return FTick; };
    APanel.OnDrawObject = [this](void*) { ++FDrawEvents; };
    APanel.OnToolPopup = [this](TToolPopupKind AKind) { FPopups.push_back(AKind); };
    APanel.SetInited();
  }

  void Drag(std::initializer_list<QPoint> APath, TShiftState AShift = 0,
            TMouseButton AButton = TMouseButton::mbLeft, T2DDrawPanel* APanel = nullptr) {
    T2DDrawPanel& panel = APanel ? *APanel : *FPanel;
    const TShiftState held = AButton == TMouseButton::mbLeft ? ssLeft : ssRight;
    auto it = APath.begin();
    panel.MouseDown(AButton, AShift | held, it->x(), it->y());
    QPoint last = *it;
    for (++it; it != APath.end(); ++it) {
      FTick += 10;
      panel.MouseMove(AShift | held, it->x(), it->y());
      last = *it;
    }
    panel.MouseUp(AButton, AShift, last.x(), last.y());
  }

  // Ink alpha at a picture point of a sheet (its tile grid is 128 pixels).
  static int InkAlpha(const TSketraLayer* ASheet, int X, int Y) {
    const int index = X / 128 + ASheet->TileColumns() * (Y / 128);
    if (index >= ASheet->LineLayerCount() || ASheet->LineLayer(index) == nullptr) return 0;
    return AlphaComponent(ASheet->LineLayer(index)->Pixel(X % 128, Y % 128));
  }

  quint32 FTick = 1000;
  int FDrawEvents = 0;
  std::vector<TToolPopupKind> FPopups;
  TSketraLayer* FSheet = nullptr;
};

TEST_F(DrawPanelInputTest, PenStrokeBecomesInkKeepsThePenAndTheEraserClearsIt) {
  FPanel->SetDrawStyte(DS_Pen);
  FSheet->SetModified(false);
  Drag({{20, 30}, {40, 30}, {60, 30}, {80, 30}, {100, 30}, {120, 30}});
  EXPECT_EQ(FPanel->DrawStyte(), DS_Pen);
  EXPECT_FALSE(FPanel->IsDrawLineMode());
  EXPECT_EQ(FSheet->DrawLineObject()->Count(), 0);
  EXPECT_TRUE(FSheet->Modified());
  EXPECT_EQ(FDrawEvents, 1);
  for (int x : {25, 70, 118}) EXPECT_GT(InkAlpha(FSheet, x, 30), 0) << x;
  EXPECT_EQ(InkAlpha(FSheet, 70, 60), 0);
  EXPECT_TRUE(FSheet->DrawObjectList().Count() == 0);

  // The eraser takes out what it passes over, nothing more.
  FPanel->SetDrawStyte(DS_Eraser);
  FSheet->SetModified(false);
  Drag({{50, 30}, {60, 30}, {70, 30}, {80, 30}, {90, 30}});
  EXPECT_TRUE(FSheet->Modified());
  for (int x : {45, 70, 95}) EXPECT_EQ(InkAlpha(FSheet, x, 30), 0) << x;
  EXPECT_GT(InkAlpha(FSheet, 25, 30), 0);
  EXPECT_GT(InkAlpha(FSheet, 115, 30), 0);
  EXPECT_EQ(FPanel->DrawStyte(), DS_Eraser);
}

TEST_F(DrawPanelInputTest, PenPointsAreSpacedByTheClock) {
  FPanel->SetDrawStyte(DS_Pen);
  T2DLineItem* line = FSheet->DrawLineObject();
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10);
  EXPECT_EQ(line->Count(), 1);
  FTick += 3;
  FPanel->MouseMove(ssLeft, 20, 10);
  EXPECT_EQ(line->Count(), 1) << "a move within 5 ms adds no point";
  FTick += 3;
  FPanel->MouseMove(ssLeft, 30, 10);
  EXPECT_EQ(line->Count(), 2);
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 30, 10);
  // A new stroke's first point needs 30 ms since the last point taken.
  FTick += 20;
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 50, 50);
  EXPECT_EQ(line->Count(), 0);
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 50, 50);
  FTick += 31;
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 50, 50);
  EXPECT_EQ(line->Count(), 1);
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 50, 50);
}

TEST_F(DrawPanelInputTest, DraggingARectangleMakesAFramedItemAndReturnsToMove) {
  FPanel->SetDrawStyte(DS_Rectangle);
  FSheet->SetModified(false);
  Drag({{50, 40}, {80, 60}, {120, 100}, {150, 120}});
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  T2DDrawObjectItem* item = FSheet->DrawObjectList()[0];
  EXPECT_EQ(item->DrawStyte, DS_Rectangle);
  const TFloatRect r = item->Location();
  EXPECT_NEAR(r.Left, 50, 1);
  EXPECT_NEAR(r.Top, 40, 1);
  EXPECT_NEAR(r.Right, 150, 1);
  EXPECT_NEAR(r.Bottom, 120, 1);
  EXPECT_EQ(FPanel->RBLayer()->ChildLayer(), item);
  EXPECT_TRUE(FPanel->RBLayer()->Visible());
  // The automatic return keeps the new item selected.
  EXPECT_EQ(FPanel->DrawStyte(), DS_Move);
  EXPECT_EQ(FPanel->CurDrawObject(), item);
  EXPECT_TRUE(FSheet->Modified());
  // Every size step of the drag is an item change; the release is one more.
  EXPECT_GE(FDrawEvents, 2);

  // A press beside it deselects; a right release opens the pen-style window.
  Drag({{250, 180}}, 0, TMouseButton::mbRight);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
  EXPECT_FALSE(FPanel->RBLayer()->Visible());
  ASSERT_EQ(FPopups.size(), 1u);
  EXPECT_EQ(FPopups[0], TToolPopupKind::PenStyte);
  FPanel->SetDrawStyte(DS_Eraser);
  Drag({{250, 180}}, 0, TMouseButton::mbRight);
  ASSERT_EQ(FPopups.size(), 2u);
  EXPECT_EQ(FPopups[1], TToolPopupKind::EraserSize);
  EXPECT_TRUE(FPanel->ToolPopupOpen());
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 250, 180);
  EXPECT_FALSE(FPanel->ToolPopupOpen()) << "a left press closes the tool windows";
}

TEST_F(DrawPanelInputTest, InkTakesNoPressSoAPressBesideAnItemDeselectsOnAnInkedSheet) {
  // Ink in the same tile as the item and the spots pressed below.
  FPanel->SetDrawStyte(DS_Pen);
  Drag({{10, 10}, {40, 10}, {70, 10}, {100, 10}});
  ASSERT_GT(InkAlpha(FSheet, 40, 10), 0);
  for (const QPoint& press : {QPoint(110, 100), QPoint(40, 10)}) {
    FPanel->SetDrawStyte(DS_Rectangle);
    Drag({{20, 30}, {60, 60}, {90, 90}});
    ASSERT_EQ(FPanel->RBLayer()->ChildLayer(), FSheet->DrawObjectList().Last());
    // With the move tool, on an empty spot and right on the ink.
    Drag({press});
    EXPECT_EQ(FPanel->CurDrawObject(), nullptr) << press.x() << "," << press.y();
    EXPECT_FALSE(FPanel->RBLayer()->Visible()) << press.x() << "," << press.y();
  }
}

TEST_F(DrawPanelInputTest, HoldingSpaceWithThePenDragsTheView) {
  FPanel->SetViewSize(150, 100);
  FPanel->SetIsCenter(false);
  ASSERT_EQ(FPanel->ScrollX(), 0);
  FPanel->SetDrawStyte(DS_Pen);
  FSheet->SetModified(false);
  FPanel->SetVKSPACEDown(true);
  Drag({{100, 80}, {80, 60}, {60, 50}});
  EXPECT_EQ(FPanel->ScrollX(), 40);
  EXPECT_EQ(FPanel->ScrollY(), 30);
  EXPECT_DOUBLE_EQ(FPanel->HorzScrollBar().Percent, 40.0 / 150 * 100);
  EXPECT_DOUBLE_EQ(FPanel->VertScrollBar().Percent, 30.0);
  EXPECT_FALSE(FSheet->Modified());
  EXPECT_EQ(FSheet->LineLayerCount(), 0);
  EXPECT_EQ(FSheet->DrawLineObject()->Count(), 0);
  EXPECT_EQ(FPanel->DrawStyte(), DS_Pen);
  // The drag stops at the end of the picture.
  Drag({{10, 10}, {-400, -300}});
  EXPECT_EQ(FPanel->ScrollX(), 150);
  EXPECT_EQ(FPanel->ScrollY(), 100);
}

TEST_F(DrawPanelInputTest, AnotherUsersSheetOnlyScrolls) {
  TSketraLayer* theirs = NewSheet(12, 99);
  FPanel->SetViewSize(150, 100);
  FPanel->SetIsCenter(false);
  for (T2DDrawStyte tool : {DS_Pen, DS_Rectangle, DS_Ellipse, DS_ColorText, DS_Eraser}) {
    FPanel->SetDrawStyte(tool);
    Drag({{20, 20}, {60, 50}, {90, 70}});
    Drag({{20, 20}}, 0, TMouseButton::mbRight);
  }
  EXPECT_EQ(theirs->LineLayerCount(), 0);
  EXPECT_EQ(theirs->DrawLineObject()->Count(), 0);
  EXPECT_FALSE(theirs->LineDirty());
  EXPECT_EQ(theirs->DrawObjectList().Count(), 0);
  EXPECT_FALSE(theirs->Modified());
  EXPECT_TRUE(FPopups.empty());
  FPanel->SetDrawStyte(DS_Handle);
  Drag({{100, 80}, {70, 60}});
  EXPECT_EQ(FPanel->ScrollX(), 30);
  EXPECT_EQ(FPanel->ScrollY(), 20);
  EXPECT_EQ(FPanel->Cursor(), crOpenHand);
}

TEST_F(DrawPanelInputTest, ToolChangeSetsCursorPictureAndDeselects) {
  auto fresh = MakePanel();
  fresh->SetDrawStyte(DS_Pen);
  EXPECT_EQ(fresh->DrawStyte(), DS_Move) << "no tool change before the editor is ready";

  FPanel->SetDrawStyte(DS_Rectangle);
  Drag({{50, 40}, {150, 120}});
  ASSERT_NE(FPanel->CurDrawObject(), nullptr);
  FPanel->SetDrawStyte(DS_Handle);
  EXPECT_EQ(FPanel->Cursor(), crOpenHand);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
  EXPECT_FALSE(FPanel->RBLayer()->Visible());
  EXPECT_EQ(FSheet->DrawStyte(), DS_Handle);
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10);
  EXPECT_EQ(FPanel->Cursor(), crClosedHand);
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  EXPECT_EQ(FPanel->Cursor(), crOpenHand);

  FPanel->SetDrawStyte(DS_ColorText);
  EXPECT_EQ(FPanel->Cursor(), crDefault);
  EXPECT_FALSE(FPanel->MousePicture().Empty());
  const struct {
    T2DDrawStyte Tool;
    int Cursor;
  } entering[] = {{DS_Move, crDefault}, {DS_Handle, crOpenHand},         {DS_Pen, crPenCursor},
                  {DS_Eraser, crNone},  {DS_Rectangle, crPreciseSelect}, {DS_Audio, crPreciseSelect}};
  for (const auto& c : entering) {
    FPanel->SetDrawStyte(c.Tool);
    FPanel->ViewMouseEnter();
    EXPECT_EQ(FPanel->Cursor(), c.Cursor) << c.Tool;
    FPanel->ViewMouseLeave();
    EXPECT_EQ(FPanel->Cursor(), crDefault);
  }
  FSheet->SetDrawStyte(DS_Pen);
  FPanel->RestorDrawStyte();
  EXPECT_EQ(FPanel->DrawStyte(), DS_Pen);

  // A press with the coloured-text tool places a note and returns to the move tool.
  FPanel->SetDrawStyte(DS_ColorText);
  Drag({{40, 40}});
  ASSERT_NE(FPanel->CurDrawObject(), nullptr);
  EXPECT_EQ(FPanel->CurDrawObject()->DrawStyte, DS_ColorText);
  EXPECT_EQ(FPanel->DrawStyte(), DS_Move);
}

TEST_F(DrawPanelInputTest, ZoomStepsStayInTheTableAndNeedAPicture) {
  int events = 0;
  FPanel->OnChageScaleEvent = [&] { ++events; };
  EXPECT_EQ(FPanel->ScaleIndex(), 3);
  FPanel->ChangeScale(0);
  FPanel->ChangeScale(true);
  EXPECT_EQ(FPanel->ScaleIndex(), 0);
  EXPECT_DOUBLE_EQ(FPanel->Scale(), 0.25);
  EXPECT_FLOAT_EQ(FPanel->DrawContext().Scale(), 0.25f);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(FPanel->HScrollVisible());
  FPanel->ChangeScale(6);
  FPanel->ChangeScale(false);
  FPanel->ChangeScale(7);
  EXPECT_EQ(FPanel->ScaleIndex(), 6);
  EXPECT_DOUBLE_EQ(FPanel->Scale(), 4.0);
  EXPECT_EQ(events, 2);
  EXPECT_TRUE(FPanel->HScrollVisible());
  EXPECT_TRUE(FPanel->VScrollVisible());
  EXPECT_EQ(FPanel->HorzScrollBar().Range, 1200);
  // The centred view sits in the middle of the zoomed picture; a bar moved to 100 % shows its end.
  FPanel->UpdateLayout();
  EXPECT_EQ(FPanel->ScrollX(), 450);
  FPanel->SetObjectOffset({30, 30});
  FPanel->SetScrollPercent(false, 100);
  EXPECT_EQ(FPanel->ScrollX(), 900);
  EXPECT_EQ(FPanel->ObjectOffset(), (TFloatPoint{0, 0}));
  FPanel->SetScrollPercent(false, 150);
  EXPECT_EQ(FPanel->ScrollX(), 900) << "a thumb cannot take the view past the picture";
  FPanel->ChangeScale(true);
  EXPECT_EQ(FPanel->ScaleIndex(), 5);
  EXPECT_EQ(FPanel->ScrollX(), 600) << "the position stays inside the smaller range";
  FPanel->ChangeScale(3);

  T2DDrawPanel empty;
  empty.SetViewSize(300, 200);
  empty.ChangeScale(true);
  empty.ChangeScale(false);
  EXPECT_EQ(empty.ScaleIndex(), 3);
  EXPECT_DOUBLE_EQ(empty.Scale(), 1.0);
}

TEST_F(DrawPanelInputTest, AZoomKeepsThePictureAtTheMiddleOfTheView) {
  T2DDrawPanel panel;
  Prepare(panel);
  panel.SetViewSize(400, 300);
  QImage image(1600, 1200, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  const QString file = FTemp.filePath(QStringLiteral("large.png"));
  ASSERT_TRUE(image.save(file));
  ASSERT_TRUE(panel.LoadPicture(file));
  panel.ScrollBy(500, 350);
  const QPointF middle = panel.ControlToBitmap(200, 150);
  // In and out again, through every step: the middle stays within a pixel of the picture point.
  for (const int step : {4, 5, 6, 5, 4, 3}) {
    SCOPED_TRACE(step);
    panel.ChangeScale(step);
    const QPointF now = panel.ControlToBitmap(200, 150);
    EXPECT_NEAR(now.x(), middle.x(), 1.0);
    EXPECT_NEAR(now.y(), middle.y(), 1.0);
  }
  // Zoomed out until the picture fits, there is nothing to keep: it sits at the start.
  panel.ChangeScale(0);
  EXPECT_EQ(panel.ScrollX(), 0);
  EXPECT_EQ(panel.ScrollY(), 0);
}

TEST_F(DrawPanelInputTest, APictureSmallerThanThePanelTakesThePanelSizeForTiles) {
  T2DDrawPanel panel;
  panel.SetViewSize(1000, 700);
  QImage image(600, 400, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  const QString file = FTemp.filePath(QStringLiteral("small.png"));
  ASSERT_TRUE(image.save(file, "PNG"));
  ASSERT_TRUE(panel.LoadPicture(file));
  EXPECT_EQ(LineTileSize, 1000u);
  EXPECT_FALSE(panel.HScrollVisible());
  EXPECT_EQ(panel.PictureViewRect(), (TFloatRect{200, 150, 800, 550}));
}

TEST_F(DrawPanelInputTest, StrokesRepaintOnlyTheCurrentSheetButChangesBelowItShow) {
  T2DDrawObjectItem* low = FSheet->CreateDrawObject(DS_Rectangle);
  low->SetLocation({20, 20, 80, 80});
  TSketraLayer* top = NewSheet(12);
  TBitmap32 view;
  FPanel->SetDrawStyte(DS_Pen);
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 150, 150);
  FPanel->PaintView(view);
  const int under = FPanel->UnderCompositeCount();
  const int composites = FPanel->CompositeCount();
  for (int x = 160; x <= 250; x += 10) {
    FTick += 10;
    FPanel->MouseMove(ssLeft, x, 150);
    FPanel->PaintView(view);
  }
  EXPECT_GT(FPanel->CompositeCount(), composites + 5);
  EXPECT_EQ(FPanel->UnderCompositeCount(), under) << "the sheets below the stroke are not composited again";
  EXPECT_GT(InkAlpha(top, 200, 150), 0);
  EXPECT_LT(GreenComponent(view.Pixel(200, 150)), 60);
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 250, 150);

  // An item of the lower sheet that moves is painted where it went.
  auto leftEdge = [&] {
    FPanel->PaintView(view);
    for (int x = 0; x < 150; ++x)
      if (view.Pixel(x, 50) != view.Pixel(0, 50)) return x;
    return -1;
  };
  const int before = leftEdge();
  ASSERT_GT(before, 0);
  low->SetLocation({40, 20, 100, 80});
  EXPECT_EQ(leftEdge(), before + 20);
  // A scroll wheel turn moves the view by a sixth of the wheel step.
  FPanel->SetViewSize(150, 100);
  FPanel->SetIsCenter(false);
  FPanel->MouseWheel(-120);
  EXPECT_EQ(FPanel->ScrollY(), 6);
  FPanel->MouseWheel(120);
  EXPECT_EQ(FPanel->ScrollY(), 0);
}

TEST_F(DrawPanelInputTest, GesturesHideTheSheetOrAskForANewOne) {
  int right = 0;
  FPanel->OnRightGesture = [&] { ++right; };
  FPanel->DoGesture(1);
  EXPECT_FALSE(FSheet->Visible());
  FPanel->DoGesture(2);
  EXPECT_EQ(right, 1);
}

TEST_F(DrawPanelInputTest, PaintedViewShowsPictureWashInkItemsFrameAndProjectText) {
  // A picture with a blue left half, shown at 100 % in a larger view (centred, 50 px margins).
  T2DDrawPanel panel;
  Prepare(panel);
  panel.SetCloud(&FCloud);
  panel.SetViewSize(400, 300);
  QImage image(300, 200, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) image.setPixel(x, y, 0xFF2040C0u);
  const QString file = FTemp.filePath(QStringLiteral("half.png"));
  ASSERT_TRUE(image.save(file, "PNG"));
  ASSERT_TRUE(panel.LoadPicture(file));
  LineTileSize = 128;
  TSketraLayer* sheet = NewSheetOn(panel, 21);
  panel.SetProjectString(QStringLiteral("项目 Harbour 12"));

  panel.SetDrawStyte(DS_Pen);
  Drag({{80, 100}, {120, 110}, {160, 120}, {200, 130}}, 0, TMouseButton::mbLeft, &panel);
  panel.SetDrawStyte(DS_Rectangle);
  Drag({{230, 80}, {300, 150}, {320, 180}}, 0, TMouseButton::mbLeft, &panel);
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);

  TBitmap32 view;
  panel.PaintView(view);
  ASSERT_EQ(view.Width(), 400);
  ASSERT_EQ(view.Height(), 300);
  view.SaveToFile(QDir::temp().filePath(QStringLiteral("sketra-draw-panel-view.png")));
  // Outside the picture: white; blue picture and white picture under the red wash.
  EXPECT_EQ(view.Pixel(10, 10), 0xFFFFFFFFu);
  const TColor32 blue = view.Pixel(70, 200);
  EXPECT_GT(BlueComponent(blue), 100);
  EXPECT_GT(RedComponent(blue), 0x20) << "the wash tints the picture";
  const TColor32 white = view.Pixel(300, 230);
  EXPECT_EQ(RedComponent(white), 255);
  EXPECT_LT(GreenComponent(white), 255);
  // Ink along the stroke; the rectangle's outline and its frame.
  const TColor32 ink = view.Pixel(140, 115);
  EXPECT_NE(ink, view.Pixel(140, 160));
  EXPECT_LT(GreenComponent(ink), 60);
  EXPECT_NE(view.Pixel(230, 130), view.Pixel(260, 130)) << "the rectangle's left edge";
  // Project text: dark pixels in the bottom-right corner, none in the bottom-left.
  auto darkIn = [&](int x0, int x1) {
    int dark = 0;
    for (int y = 280; y < 297; ++y)
      for (int x = x0; x < x1; ++x)
        if (GreenComponent(view.Pixel(x, y)) < 80) ++dark;
    return dark;
  };
  EXPECT_GT(darkIn(280, 397), 10);
  EXPECT_EQ(darkIn(0, 100), 0);
  EXPECT_EQ(darkIn(397, 400), 0) << "4 px clear of the right edge";

  // The eraser circle inverts the view around the mouse; hovering repaints no layers.
  panel.SetDrawStyte(DS_Eraser);
  panel.PaintView(view);
  const int composites = panel.CompositeCount();
  const TColor32 before = view.Pixel(310, 60);
  panel.MouseMove(0, 300, 60);
  panel.PaintView(view);
  EXPECT_EQ(view.Pixel(310, 60) & 0xFFFFFFu, ~before & 0xFFFFFFu);
  EXPECT_EQ(view.Pixel(300, 60), before) << "the circle is not filled";
  EXPECT_EQ(panel.CompositeCount(), composites);

  // The coloured-text tool shows its picture beside the mouse while the mouse is in the view.
  panel.SetDrawStyte(DS_ColorText);
  panel.MouseMove(0, 300, 60);
  panel.PaintView(view);
  const TColor32 plain = view.Pixel(324, 62);
  panel.ViewMouseEnter();
  panel.MouseMove(0, 300, 60);
  panel.PaintView(view);
  view.SaveToFile(QDir::temp().filePath(QStringLiteral("sketra-draw-panel-tool.png")));
  bool changed = false;
  for (int y = 50; y < 74 && !changed; ++y)
    for (int x = 312; x < 336 && !changed; ++x) changed = view.Pixel(x, y) != plain;
  EXPECT_TRUE(changed);
  LineTileSize = 128;
}

TEST_F(DrawPanelInputTest, RightClickOnAShapeOpensItsMenuOnly) {
  int menus = 0;
  FPanel->OnShowItemMenu = [&](TSheetItemMenu*, int, int) { ++menus; };
  struct TCase {
    T2DDrawStyte Kind;
    QPoint On;  // a point the drawn item takes the mouse at
  };
  const TCase cases[] = {
      {DS_Rectangle, {51, 80}}, {DS_Ellipse, {51, 80}}, {DS_Straight, {100, 80}}, {DS_Arrow, {100, 80}}};
  for (const TCase& c : cases) {
    for (bool sameTool : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Kind << (sameTool ? " with its own tool" : " with the move tool"));
      FPanel->SetDrawStyte(c.Kind);
      Drag({{50, 40}, {80, 60}, {120, 100}, {150, 120}});
      T2DDrawObjectItem* item = FSheet->DrawObjectList().Last();
      ASSERT_EQ(item->DrawStyte, c.Kind);
      if (sameTool) FPanel->SetDrawStyte(c.Kind);
      menus = 0;
      FPopups.clear();
      Drag({c.On}, 0, TMouseButton::mbRight);
      EXPECT_EQ(menus, 1);
      EXPECT_TRUE(FPopups.empty()) << "the pen-style window opened too";
      EXPECT_FALSE(FPanel->ToolPopupOpen());
      FSheet->DeleteSelectObject();
      while (FSheet->DrawObjectList().Count() > 0) {
        FPanel->SetCurDrawObject(FSheet->DrawObjectList().Last());
        FSheet->DeleteSelectObject();
      }
    }
  }
  // Beside every item the right button still asks for the pen style, and the menu stays shut.
  menus = 0;
  Drag({{250, 180}}, 0, TMouseButton::mbRight);
  EXPECT_EQ(menus, 0);
  ASSERT_EQ(FPopups.size(), 1u);
  EXPECT_EQ(FPopups[0], TToolPopupKind::PenStyte);
}

TEST_F(DrawPanelInputTest, ANewItemHasTheButtonsOfAPastedAndOfALoadedOne) {
  QImage image(60, 40, QImage::Format_ARGB32);
  image.fill(0xFF3060A0u);
  const QString pictureFile = FTemp.filePath(QStringLiteral("plan.png"));
  ASSERT_TRUE(image.save(pictureFile, "PNG"));
  struct TCase {
    const char* Name;
    std::function<T2DDrawObjectItem*()> Make;
  };
  const TCase cases[] = {
      {"text", [&] { return FPanel->Add2DControl(CS_Text, 60, 50); }},
      {"coloured text", [&] { return FPanel->Add2DControl(CS_ColorText, 60, 50); }},
      {"rounded callout", [&] { return FPanel->Add2DControl(CS_TextRoundRect, 60, 50); }},
      {"ellipse callout", [&] { return FPanel->Add2DControl(CS_TextEllipse, 60, 50); }},
      {"picture",
       [&]() -> T2DDrawObjectItem* {
         FPanel->DropFiles({pictureFile});
         return FPanel->CurDrawObject();
       }},
  };
  auto icon = [](T2DDrawObjectItem* AItem) {
    if (auto* picture = dynamic_cast<T2DPictureItem*>(AItem)) return picture->MinPicture().Image().size();
    return static_cast<T2DShrinkItem*>(AItem)->MinPicture().Image().size();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FPanel->SetCurPaperLayer(FSheet);
    FPanel->SetDrawStyte(DS_Move);
    T2DDrawObjectItem* made = c.Make();
    ASSERT_NE(made, nullptr);
    const QSize shown = icon(made);
    EXPECT_FALSE(shown.isEmpty()) << "no collapse button";
    // A copy pasted on the sheet, and the sheet saved and loaded into another.
    FSheet->CopyToClipBoard();
    FSheet->CopyFromClipBoard();
    T2DDrawObjectItem* pasted = FSheet->DrawObjectList().Last();
    ASSERT_NE(pasted, made);
    EXPECT_EQ(icon(pasted), shown);
    const QString archive = FTemp.filePath(QStringLiteral("made.zip"));
    ASSERT_TRUE(FSheet->WriteArchive(archive));
    TSketraLayer* loaded = NewSheet(12);
    loaded->LoadArchive(archive, ProjectFolder());
    ASSERT_EQ(loaded->DrawObjectList().Count(), 2);
    EXPECT_EQ(icon(loaded->DrawObjectList()[0]), shown);

    // The new item's collapse button works at once, through the frame.
    FPanel->SetCurPaperLayer(FSheet);
    FPanel->SetDrawStyte(DS_Move);
    FPanel->SetCurDrawObject(made);
    FPanel->AttachToFrame(made);
    const TFloatRect r = made->ViewRect();
    Drag({{RoundEven(r.Left - shown.width() / 2.0), RoundEven(r.Top)}});
    EXPECT_TRUE(made->DrawStyte == DS_Picture ? static_cast<T2DPictureItem*>(made)->IsMinMode()
                                              : static_cast<T2DShrinkItem*>(made)->IsMinMode());
    FPanel->Remove2DLayer(loaded);
    while (FSheet->DrawObjectList().Count() > 0) {
      FPanel->SetCurDrawObject(FSheet->DrawObjectList().Last());
      FSheet->DeleteSelectObject();
    }
  }
}

TEST_F(DrawPanelInputTest, AButtonsHintGoesWithItsCause) {
  FPanel->SetDrawStyte(DS_Move);
  auto* voice = static_cast<T2DAudioItem*>(FSheet->CreateDrawObject(DS_Audio));
  FSheet->DressVoiceItem(voice);
  voice->UpdateState();
  voice->SetLocation({40, 40, 40, 40});
  const TRect b = voice->ButtonRect();
  const QPoint button((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  // A click on the button frames the empty note and starts a recording; the pointer stays on it.
  Drag({button});
  ASSERT_TRUE(voice->Start());
  EXPECT_EQ(FPanel->Hint(), QStringLiteral("停止"));
  // The recording ends by itself at its limit: "停止" goes, the note now plays.
  const std::vector<qint16> block(160, 1000);
  for (int i = 0; i < 4000 && voice->Start(); ++i)
    voice->DoSendVoice(nullptr, reinterpret_cast<const char*>(block.data()), 320);
  ASSERT_FALSE(voice->Start());
  EXPECT_EQ(FPanel->Hint(), QStringLiteral("播放"));
  // Played and stopped with clicks: the hint tells what the next click does.
  Drag({button});
  ASSERT_TRUE(voice->Start());
  EXPECT_EQ(FPanel->Hint(), QStringLiteral("停止"));
  Drag({button});
  ASSERT_FALSE(voice->Start());
  EXPECT_EQ(FPanel->Hint(), QStringLiteral("播放"));
  // Off the button the hint goes as before.
  FPanel->MouseMove(0, 250, 180);
  EXPECT_EQ(FPanel->Hint(), QString());

  // A picture's "还原尺寸" goes once the size is back: the button is elsewhere then.
  QImage image(60, 40, QImage::Format_ARGB32);
  image.fill(0xFF3060A0u);
  const QString file = FTemp.filePath(QStringLiteral("plan.png"));
  ASSERT_TRUE(image.save(file, "PNG"));
  FPanel->DropFiles({file});
  auto* picture = dynamic_cast<T2DPictureItem*>(FPanel->CurDrawObject());
  ASSERT_NE(picture, nullptr);
  picture->SetLocation({100, 60, 220, 150});
  FPanel->UpdateSelectionFrame();
  const TFloatRect r = picture->ViewRect();
  const QPoint restore(RoundEven(r.Left), RoundEven(r.Bottom) - 1);
  Drag({restore});
  EXPECT_EQ(picture->Location(), (TFloatRect{100, 60, 160, 100}));
  EXPECT_EQ(FPanel->Hint(), QString());
}

}  // namespace

TEST_F(DrawPanelInputTest, MovedSheetIsStackedInTheNewListOrder) {
  const TPaperLayerList& list = FPanel->PaperLayerList();
  TSketraLayer* a = NewSheet(1);
  TSketraLayer* b = NewSheet(2);
  TSketraLayer* c = NewSheet(3);
  const int n = list.Count();
  std::vector<TSketraLayer*> expected(list.begin(), list.end());
  expected.pop_back();
  expected.insert(expected.begin(), c);
  FPanel->MovePaperLayer(n - 1, 0);
  ASSERT_EQ(std::vector<TSketraLayer*>(list.begin(), list.end()), expected);
  const TLayerCollection& layers = FPanel->Layers();
  for (int i = 1; i < n; ++i)
    EXPECT_LT(layers.IndexOf(list[i - 1]->BGLayer()), layers.IndexOf(list[i]->BGLayer())) << "index " << i;
  EXPECT_LT(layers.IndexOf(c->BGLayer()), layers.IndexOf(a->BGLayer()));
  // The selection frame stays above every sheet.
  EXPECT_GT(layers.IndexOf(FPanel->RBLayer()), layers.IndexOf(b->BGLayer()));

  // Indexes outside the list change nothing.
  for (auto [from, to] : {std::pair{-1, 0}, {0, n}, {n, 1}, {1, 1}}) FPanel->MovePaperLayer(from, to);
  EXPECT_EQ(std::vector<TSketraLayer*>(list.begin(), list.end()), expected);
}

namespace {

// The ink of every tile of a sheet, as a user could compare it.
std::vector<QImage> InkOf(const TSketraLayer* ASheet) {
  std::vector<QImage> ink;
  for (int i = 0; i < ASheet->LineLayerCount(); ++i) {
    const TInkLayer* tile = ASheet->LineLayer(i);
    ink.push_back(tile != nullptr && tile->AnyInk() ? tile->ToImage() : QImage());
  }
  // A tile without ink is as good as none.
  while (!ink.empty() && ink.back().isNull()) ink.pop_back();
  return ink;
}

TEST_F(DrawPanelInputTest, StrokesErasuresDragsAndArrowKeysAreOneUndoStepEach) {
  FPanel->SetDrawStyte(DS_Rectangle);
  Drag({{50, 40}, {100, 80}, {150, 120}});
  T2DDrawObjectItem* item = FSheet->DrawObjectList()[0];
  const TFloatRect drawn = item->Location();
  const std::vector<QImage> empty = InkOf(FSheet);

  FPanel->SetDrawStyte(DS_Pen);
  Drag({{20, 160}, {60, 165}, {100, 160}, {140, 170}, {180, 160}, {220, 165}});
  const std::vector<QImage> stroked = InkOf(FSheet);
  ASSERT_TRUE(stroked != empty);
  FPanel->SetDrawStyte(DS_Eraser);
  Drag({{60, 165}, {80, 165}, {100, 162}});
  const std::vector<QImage> erased = InkOf(FSheet);
  ASSERT_TRUE(erased != stroked);

  // A drag of the frame and two arrow presses: three steps, the drag's many moves one of them.
  // Taken by its outline: the inside of an unfilled rectangle is not the item.
  FPanel->SetDrawStyte(DS_Move);
  Drag({{50, 80}, {60, 85}, {70, 90}, {80, 95}});
  const TFloatRect dragged = item->Location();
  ASSERT_NE(dragged, drawn);
  FPanel->SetDrawObjectLocation(Qt::Key_Right);
  FPanel->SetDrawObjectSize(Qt::Key_Down);
  const TFloatRect nudged = item->Location();

  FSheet->Undo();
  EXPECT_EQ(item->Location(), (TFloatRect{nudged.Left, nudged.Top, nudged.Right, nudged.Bottom - 1}));
  FSheet->Undo();
  EXPECT_EQ(item->Location(), dragged);
  FSheet->Undo();
  EXPECT_EQ(item->Location(), drawn);
  EXPECT_TRUE(InkOf(FSheet) == erased);
  FSheet->SetModified(false);
  FSheet->Undo();
  EXPECT_TRUE(InkOf(FSheet) == stroked) << "the whole erasure comes back";
  EXPECT_TRUE(FSheet->Modified());
  FSheet->Undo();
  EXPECT_TRUE(InkOf(FSheet) == empty) << "the whole stroke goes";
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 1) << "the rectangle is older than the stroke";
  for (int i = 0; i < 5; ++i) FSheet->Redo();
  EXPECT_TRUE(InkOf(FSheet) == erased);
  EXPECT_EQ(item->Location(), nudged);
  EXPECT_FALSE(FSheet->CanRedo());
}

TEST_F(DrawPanelInputTest, WhatAnotherUserDoesToASheetNotHisIsNoStepAndHisUndoChangesNothing) {
  TSketraLayer* theirs = NewSheet(12, 99);
  T2DDrawObjectItem* item = theirs->CreateDrawObject(DS_Rectangle);
  item->SetLocation(TFloatRect{50, 40, 150, 120});
  FPanel->SetCurPaperLayer(theirs);
  const QString was = item->GetJsonString();
  FPanel->SetDrawStyte(DS_Move);
  Drag({{50, 80}, {70, 90}, {90, 100}});
  FPanel->SetCurDrawObject(item);
  FPanel->SetDrawObjectLocation(Qt::Key_Right);
  FPanel->SetDrawStyte(DS_Pen);
  Drag({{20, 160}, {100, 160}, {180, 165}});
  theirs->SetItemPenColor(item, QStringLiteral("4278190335"));
  EXPECT_EQ(theirs->CommandCount(), 0);
  theirs->Undo();
  theirs->Redo();
  EXPECT_EQ(item->GetJsonString(), was);
  EXPECT_EQ(theirs->DrawObjectList().Count(), 1);
  EXPECT_FALSE(theirs->Modified());
}

}  // namespace

namespace {

TEST_F(DrawPanelInputTest, CollapsingANoteByItsButtonIsOneStep) {
  auto* note = dynamic_cast<T2DTextItem*>(FPanel->Add2DControl(CS_ColorText, 120, 80));
  ASSERT_NE(note, nullptr);
  FPanel->ClearSelection();
  const QString open = note->GetJsonString();
  const TFloatRect r = note->ViewRect();
  FPanel->SetDrawStyte(DS_Move);
  // A press on the note frames it; a click on the button left of its top edge collapses it.
  Drag({{static_cast<int>(r.Left) + 10, static_cast<int>(r.Top) + 10}});
  const QPoint button(static_cast<int>(r.Left) - 4, static_cast<int>(r.Top));
  Drag({button});
  ASSERT_TRUE(note->IsMinMode());
  FSheet->Undo();
  EXPECT_FALSE(note->IsMinMode());
  EXPECT_EQ(note->GetJsonString(), open);
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1) << "the note's own placing is the step before";
  FSheet->Redo();
  EXPECT_TRUE(note->IsMinMode());
}

}  // namespace

namespace {

// Several items at once, through the move tool's presses and the arrow keys.
class DrawPanelGroupTest : public DrawPanelInputTest {
 protected:
  void SetUp() override {
    DrawPanelInputTest::SetUp();
    // Another user's sheet under the user's own, with an item where the bands below reach.
    FTheirs = NewSheet(12, 99);
    FTheirItem = FTheirs->CreateDrawObject(DS_Rectangle);
    FTheirItem->SetLocation(TFloatRect{250, 220, 350, 300});
    FPanel->SetCurPaperLayer(FSheet);
    // Far apart: a press within 20 pixels of an outline takes its rectangle.
    for (const TFloatRect& r :
         {TFloatRect{50, 40, 150, 120}, TFloatRect{250, 40, 350, 120}, TFloatRect{50, 220, 150, 300}}) {
      T2DDrawObjectItem* item = FSheet->CreateDrawObject(DS_Rectangle);
      item->SetLocation(r);
      FItems.push_back(item);
    }
    // One of the user's own items beside them, that the band must leave alone.
    FOther = FSheet->CreateDrawObject(DS_Rectangle);
    FOther->SetLocation(TFloatRect{450, 320, 500, 360});
    FPanel->SetDrawStyte(DS_Move);
  }

  // The view point over a picture point (the picture lies centred in the view).
  QPoint V(int X, int Y) const {
    const QPointF p = FPanel->Layers().BitmapToView(QPointF(X, Y));
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
  }
  void Press(std::initializer_list<QPoint> APicturePath, TShiftState AShift = 0) {
    std::vector<QPoint> path;
    for (const QPoint& p : APicturePath) path.push_back(V(p.x(), p.y()));
    const TShiftState held = ssLeft;
    FPanel->MouseDown(TMouseButton::mbLeft, AShift | held, path.front().x(), path.front().y());
    for (size_t i = 1; i < path.size(); ++i) {
      FTick += 10;
      FPanel->MouseMove(AShift | held, path[i].x(), path[i].y());
    }
    FPanel->MouseUp(TMouseButton::mbLeft, AShift, path.back().x(), path.back().y());
  }

  std::vector<T2DDrawObjectItem*> Selected() const {
    const auto items = FPanel->Selection().Items();
    std::vector<T2DDrawObjectItem*> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  static std::vector<T2DDrawObjectItem*> Sorted(std::vector<T2DDrawObjectItem*> AItems) {
    std::sort(AItems.begin(), AItems.end());
    return AItems;
  }
  std::vector<TSketraLayer::TItemState> States() const {
    std::vector<TSketraLayer::TItemState> states;
    for (int i = 0; i < FSheet->DrawObjectList().Count(); ++i)
      states.push_back(TSketraLayer::ItemState(*FSheet->DrawObjectList()[i]));
    return states;
  }

  TSketraLayer* FTheirs = nullptr;
  T2DDrawObjectItem* FTheirItem = nullptr;
  std::vector<T2DDrawObjectItem*> FItems;
  T2DDrawObjectItem* FOther = nullptr;
};

TEST_F(DrawPanelGroupTest, ARubberBandSelectsWhatItTouchesOnTheCurrentSheetOnly) {
  struct TCase {
    const char* Label;
    QPoint From, To;
    std::vector<int> Expected;  // indexes into FItems
  };
  const TCase cases[] = {
      {"touching three corners, holding none (and the other user's item)", {260, 230}, {140, 110}, {0, 1, 2}},
      {"holding one whole", {30, 20}, {170, 140}, {0}},
      {"passing between two", {175, 20}, {200, 130}, {}},
      {"reaching one edge", {175, 20}, {146, 130}, {0}},
      {"over the other user's item alone", {260, 230}, {300, 260}, {}},
  };
  for (const TCase& c : cases) {
    FPanel->ClearSelection();
    Press({c.From, (c.From + c.To) / 2, c.To});
    std::vector<T2DDrawObjectItem*> expected;
    for (int i : c.Expected) expected.push_back(FItems[static_cast<size_t>(i)]);
    EXPECT_EQ(Selected(), Sorted(expected)) << c.Label;
    EXPECT_EQ(FPanel->RBLayer()->Visible(), !expected.empty()) << c.Label;
    EXPECT_EQ(FPanel->RBLayer()->IsGroup(), expected.size() > 1) << c.Label;
    EXPECT_TRUE(FPanel->BandRect().isEmpty()) << c.Label << ": the band goes with the release";
  }
  EXPECT_EQ(FSheet->CommandCount(), 4) << "selecting is no step: only the four items' making";
  EXPECT_FALSE(FTheirs->Modified());
}

TEST_F(DrawPanelGroupTest, TheBandShowsWhileItIsDrawn) {
  const QPoint a = V(260, 230), b = V(140, 110), edge = V(140, 170);
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, a.x(), a.y());
  FPanel->MouseMove(ssLeft, b.x(), b.y());
  EXPECT_EQ(FPanel->BandRect(), QRect(b, a)) << "both corners in the band";
  TBitmap32 view;
  FPanel->PaintView(view);
  const TColor32 under = view.Pixel(edge.x() - 3, edge.y());
  EXPECT_NE(view.Pixel(edge.x(), edge.y()), under) << "its edge is drawn over the picture";
  FPanel->MouseUp(TMouseButton::mbLeft, 0, b.x(), b.y());
  FPanel->PaintView(view);
  EXPECT_EQ(view.Pixel(edge.x(), edge.y()), under) << "and goes with the release";
}

TEST_F(DrawPanelGroupTest, ShiftClickAddsAndRemovesAndNeverTakesAnotherUsersItem) {
  // Pressed on their outlines: the inside of an unfilled rectangle is not the item.
  Press({{50, 80}});
  EXPECT_EQ(Selected(), Sorted({FItems[0]}));
  Press({{250, 80}}, ssShift);
  EXPECT_EQ(Selected(), Sorted({FItems[0], FItems[1]}));
  EXPECT_TRUE(FPanel->RBLayer()->IsGroup());
  Press({{50, 260}}, ssShift);
  EXPECT_EQ(Selected(), Sorted({FItems[0], FItems[1], FItems[2]}));
  Press({{50, 80}}, ssShift);
  EXPECT_EQ(Selected(), Sorted({FItems[1], FItems[2]}));
  Press({{250, 260}}, ssShift);
  EXPECT_EQ(Selected(), Sorted({FItems[1], FItems[2]})) << "another user's item lies as empty drawing";
  Press({{250, 80}}, ssShift);
  Press({{50, 260}}, ssShift);
  EXPECT_TRUE(FPanel->Selection().IsEmpty());
  EXPECT_FALSE(FPanel->RBLayer()->Visible());
  // A band with Shift adds what it touches.
  Press({{50, 80}});
  Press({{400, 20}, {340, 60}}, ssShift);
  EXPECT_EQ(Selected(), Sorted({FItems[0], FItems[1]}));
  // Nothing was changed, nothing recorded.
  EXPECT_EQ(FSheet->CommandCount(), 4);
  for (T2DDrawObjectItem* item : FItems) EXPECT_EQ(T2DDrawPanel::SheetOf(item), FSheet);
}

TEST_F(DrawPanelGroupTest, OnAnotherUsersSheetNothingIsSelected) {
  FPanel->SetCurPaperLayer(FTheirs);
  Press({{260, 230}, {140, 110}});
  EXPECT_TRUE(FPanel->Selection().IsEmpty());
  FPanel->SelectAllItems();
  EXPECT_TRUE(FPanel->Selection().IsEmpty());
  Press({{250, 260}}, ssShift);
  EXPECT_FALSE(FPanel->RBLayer()->Visible());
  EXPECT_FALSE(FPanel->Selection().IsGroup());
}

TEST_F(DrawPanelGroupTest, AGroupDragAndAGroupNudgeAreOneStepEachAndUndoExactly) {
  const std::vector<TSketraLayer::TItemState> drawn = States();
  Press({{260, 230}, {140, 110}});
  ASSERT_EQ(Selected().size(), 3u);
  const int steps = FSheet->CommandCount();
  FSheet->SetModified(false);
  // Pressed on the first item's outline, through many moves.
  Press({{50, 80}, {55, 82}, {60, 86}, {65, 88}, {70, 90}});
  const TFloatRect moved[] = {{70, 50, 170, 130}, {270, 50, 370, 130}, {70, 230, 170, 310}};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(FItems[i]->Location(), moved[i]) << i;
  EXPECT_EQ(FOther->Location(), (TFloatRect{450, 320, 500, 360}));
  EXPECT_EQ(FTheirItem->Location(), (TFloatRect{250, 220, 350, 300}));
  EXPECT_EQ(FSheet->CommandCount(), steps + 1);
  EXPECT_TRUE(FSheet->Modified());
  EXPECT_EQ(FPanel->RBLayer()->Location(), (TFloatRect{70, 50, 370, 310}))
      << "the frame holds the group's bounds";
  const std::vector<TSketraLayer::TItemState> dragged = States();

  FPanel->SetDrawObjectLocation(Qt::Key_Down);
  FPanel->SetDrawObjectLocation(Qt::Key_Left);
  EXPECT_EQ(FSheet->CommandCount(), steps + 3);
  EXPECT_EQ(FItems[1]->Location(), (TFloatRect{269, 51, 369, 131}));
  // Sizing is an operation of one item: the arrows with Shift leave a group as it is.
  FPanel->SetDrawObjectSize(Qt::Key_Right);
  EXPECT_EQ(FSheet->CommandCount(), steps + 3);
  const std::vector<TSketraLayer::TItemState> nudged = States();

  FSheet->Undo();
  FSheet->Undo();
  EXPECT_EQ(States(), dragged);
  FSheet->Undo();
  EXPECT_EQ(States(), drawn);
  for (int i = 0; i < 3; ++i) FSheet->Redo();
  EXPECT_EQ(States(), nudged);
  EXPECT_FALSE(FSheet->CanRedo());
}

TEST_F(DrawPanelGroupTest, TheGroupFrameOnlyMovesWhileOneItemStillSizesAndTurns) {
  Press({{260, 230}, {140, 110}});
  ASSERT_TRUE(FPanel->RBLayer()->IsGroup());
  TRubberbandLayerEx* frame = FPanel->RBLayer();
  // Where one item's stretch grip and turn handle would be, the group offers a move at most.
  EXPECT_EQ(frame->GetDragState(V(349, 119).x(), V(349, 119).y()), dsMove);
  EXPECT_EQ(frame->GetDragState(V(349, 41).x(), V(349, 41).y()), dsMove);
  const TFloatRect before = FItems[1]->Location();
  Press({{349, 119}, {380, 140}, {400, 160}});
  EXPECT_EQ(FItems[1]->Location().Width(), before.Width());
  EXPECT_EQ(FItems[1]->Location().Height(), before.Height());

  // One item alone: the grip sizes it and the handle turns it, as before.
  FPanel->ClearSelection();
  Press({{450, 340}});
  ASSERT_EQ(FPanel->RBLayer()->ChildLayer(), FOther);
  EXPECT_EQ(frame->GetDragState(V(499, 359).x(), V(499, 359).y()), dsSizeBR);
  EXPECT_EQ(frame->GetDragState(V(499, 321).x(), V(499, 321).y()), dsSizeTR);
  Press({{499, 359}, {510, 370}, {520, 380}});
  EXPECT_NEAR(FOther->Location().Width(), 71, 1.5);
  EXPECT_NEAR(FOther->Location().Height(), 61, 1.5);
  EXPECT_EQ(FOther->Location().Left, 450);
}

}  // namespace
