#include <qnamespace.h>
#include <QImage>
#include <cmath>

#include "SheetTestSupport.h"
#include "canvas/TItemSelection.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/ViewCursors.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DStraightItem.h"
#include "host/TOstrelSkinMgr.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

namespace {

// The fixture's view shows the 300 x 200 picture at 100 %, so view and picture points coincide.
class SelectionFrameTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel->SetInited();
    FSheet = NewMoveSheet(11);
  }

  T2DDrawObjectItem* NewItem(T2DDrawStyte AKind, const TFloatRect& ALocation,
                             TSketraLayer* ASheet = nullptr) {
    T2DDrawObjectItem* item = (ASheet ? ASheet : FSheet)->CreateDrawObject(AKind);
    item->SetLocation(ALocation);
    return item;
  }

  // A press, moves and a release, as the view delivers them to the layers.
  void Drag(int X0, int Y0, std::initializer_list<QPoint> AMoves, TShiftState AShift = 0) {
    TLayerCollection& layers = FPanel->Layers();
    layers.MouseDown(TMouseButton::mbLeft, ssLeft | AShift, X0, Y0);
    QPoint last(X0, Y0);
    for (const QPoint& p : AMoves) {
      layers.MouseMove(ssLeft | AShift, p.x(), p.y());
      last = p;
    }
    layers.MouseUp(TMouseButton::mbLeft, AShift, last.x(), last.y());
  }

  TRubberbandLayerEx* Frame() const { return FPanel->RBLayer(); }

  // A new sheet becomes current and picks the hand; these tests select with the move tool.
  TSketraLayer* NewMoveSheet(qint32 APaperID, qint32 ACreator = 7) {
    TSketraLayer* sheet = NewSheet(APaperID, ACreator);
    FPanel->SetDrawStyte(DS_Move);
    return sheet;
  }

  TSketraLayer* FSheet = nullptr;
};

bool IsFrameColour(TColor32 AColor) {
  return RedComponent(AColor) < 160 && GreenComponent(AColor) > 200 && BlueComponent(AColor) > 200;
}

QPointF Turned(const T2DAffineItem* AItem, const QPointF& APoint) {
  return AItem->Transformation().Transform(APoint);
}

TEST_F(SelectionFrameTest, ClickingAnItemFramesItAndDraggingMovesIt) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  FSheet->SetModified(false);
  Drag(150, 80, {{160, 85}, {170, 95}});
  EXPECT_EQ(Frame()->ChildLayer(), item);
  EXPECT_TRUE(Frame()->Visible());
  EXPECT_EQ(FPanel->CurDrawObject(), item);
  EXPECT_EQ(item->Location(), (TFloatRect{120, 75, 220, 115}));
  EXPECT_EQ(Frame()->Location(), item->Location());
  EXPECT_TRUE(FSheet->Modified());
  // The frame sits in front of everything and the mouse was released.
  EXPECT_EQ(FPanel->Layers().Items(FPanel->Layers().Count() - 1), Frame());
  EXPECT_EQ(FPanel->Layers().MouseListener(), nullptr);
}

TEST_F(SelectionFrameTest, ShiftTurnsByTheTopRightHandleInStepsOf15Degrees) {
  struct Case {
    QPoint Mouse;
    int Free;     // without Shift
    int Stepped;  // with Shift
  };
  // Rectangle 100 x 40 centred on (150, 80).
  for (const Case& c : {Case{{210, 20}, 23, 15}, Case{{80, 20}, 118, 105}, Case{{250, 140}, -53, -45},
                        Case{{150, 10}, -22, -15}}) {
    for (const bool shift : {false, true}) {
      auto* item = static_cast<T2DAffineItem*>(NewItem(DS_Rectangle, {100, 60, 200, 100}));
      Drag(200, 58, {{205, 50}, c.Mouse}, shift ? TShiftState{ssShift} : TShiftState{0});
      EXPECT_EQ(item->Angle(), shift ? c.Stepped : c.Free) << c.Mouse.x() << "," << c.Mouse.y();
      EXPECT_EQ(item->Location(), (TFloatRect{100, 60, 200, 100}));
      FPanel->ClearSelection();
      item->SetVisible(false);
    }
  }
}

TEST_F(SelectionFrameTest, SizingATurnedRectangleKeepsItsTopLeftOnTheScreen) {
  auto* item = static_cast<T2DAffineItem*>(NewItem(DS_Rectangle, {100, 60, 200, 100}));
  item->SetAngle(30);
  const QPointF topLeft = Turned(item, {100, 60});
  const QPointF grip = Turned(item, {199, 99});
  const int gx = RoundEven(grip.x()), gy = RoundEven(grip.y());
  Drag(gx, gy, {{gx + 10, gy + 5}, {gx + 30, gy + 20}});
  const TFloatRect r = item->Location();
  const QPointF after = Turned(item, {r.Left, r.Top});
  EXPECT_NEAR(after.x(), topLeft.x(), 0.01);
  EXPECT_NEAR(after.y(), topLeft.y(), 0.01);
  // The mouse ends on the turned bottom-right corner: the size follows the item's own axes.
  const QPointF corner = Turned(item, {r.Right, r.Bottom});
  EXPECT_NEAR(corner.x(), gx + 30, 0.01);
  EXPECT_NEAR(corner.y(), gy + 20, 0.01);
  EXPECT_EQ(item->Angle(), 30);
  EXPECT_GT(r.Width(), 100);

  // A second drag starts from the new corner and still keeps the same top-left.
  const QPointF grip2 = Turned(item, {r.Right - 1, r.Bottom - 1});
  Drag(RoundEven(grip2.x()), RoundEven(grip2.y()), {{RoundEven(grip2.x()) - 40, RoundEven(grip2.y()) - 10}});
  const TFloatRect r2 = item->Location();
  const QPointF after2 = Turned(item, {r2.Left, r2.Top});
  EXPECT_NEAR(after2.x(), topLeft.x(), 0.01);
  EXPECT_NEAR(after2.y(), topLeft.y(), 0.01);
}

TEST_F(SelectionFrameTest, ShiftSizingAPictureKeepsItsAspectRatio) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  const QString file = FTemp.filePath(QStringLiteral("pic.png"));
  ASSERT_TRUE(image.save(file, "PNG"));
  auto* picture = static_cast<T2DPictureItem*>(NewItem(DS_Picture, {50, 50, 90, 70}));
  picture->SetFileName(file);
  ASSERT_GT(picture->DefaultWidth(), 0);
  const double aspect = double(picture->DefaultHeight()) / picture->DefaultWidth();
  ASSERT_LT(aspect, 0.9);
  Drag(89, 69, {{120, 75}, {150, 140}}, ssShift);
  const TFloatRect r = picture->Location();
  EXPECT_NEAR(r.Left, 50, 0.01);
  EXPECT_NEAR(r.Top, 50, 0.01);
  EXPECT_NEAR(r.Width(), 100, 0.01);
  EXPECT_NEAR(r.Height(), 100 * aspect, 0.01);

  // Without Shift the corner simply follows the mouse.
  Drag(RoundEven(r.Right) - 1, RoundEven(r.Bottom) - 1, {{170, 170}});
  EXPECT_NEAR(picture->Location().Right, 170, 0.01);
  EXPECT_NEAR(picture->Location().Bottom, 170, 0.01);
}

TEST_F(SelectionFrameTest, ShiftSnapsALineHorizontalVerticalOrDiagonal) {
  struct Case {
    QPoint Mouse;
    double Dx, Dy;  // the end relative to the start afterwards
  };
  // The line runs from (50, 50) to (100, 100); its end is dragged.
  for (const Case& c : {Case{{70, 110}, 1, 60},     // slope 1:3: vertical
                        Case{{90, 88}, 40, 40},     // nearly 1:1: 45 degrees
                        Case{{110, 60}, 60, 1}}) {  // flat: horizontal
    auto* line = static_cast<T2DStraightItem*>(NewItem(DS_Straight, {50, 50, 100, 100}));
    Drag(100, 100, {{95, 101}, c.Mouse}, ssShift);
    const QPointF s = line->StartPos(), e = line->EndPos();
    EXPECT_EQ(s, QPointF(50, 50));
    EXPECT_NEAR(e.x() - s.x(), c.Dx, 0.01) << c.Mouse.x() << "," << c.Mouse.y();
    EXPECT_NEAR(e.y() - s.y(), c.Dy, 0.01) << c.Mouse.x() << "," << c.Mouse.y();
    FPanel->ClearSelection();
    line->SetVisible(false);
  }
}

TEST_F(SelectionFrameTest, AnotherUsersItemGetsTheClickButNoFrame) {
  TSketraLayer* theirs = NewMoveSheet(12, 99);
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100}, theirs);
  ASSERT_FALSE(theirs->CanEdit());
  TLayerCollection& layers = FPanel->Layers();
  layers.MouseDown(TMouseButton::mbLeft, ssLeft, 150, 80);
  // The item's own click tracking runs (that is how a voice note plays on a read-only sheet).
  EXPECT_TRUE(item->IsMouseDown);
  EXPECT_FALSE(Frame()->Visible());
  EXPECT_EQ(layers.MouseListener(), item);
  layers.MouseMove(ssLeft, 180, 100);
  layers.MouseUp(TMouseButton::mbLeft, 0, 180, 100);
  EXPECT_EQ(item->Location(), (TFloatRect{100, 60, 200, 100}));
  EXPECT_FALSE(Frame()->Visible());
  EXPECT_FALSE(theirs->Modified());
}

TEST_F(SelectionFrameTest, DragsAreMeasuredInPicturePixelsWhenZoomed) {
  // 200 % scrolled by (40, 20): view = picture * 2 - (40, 20).
  FPanel->SetScale(2);
  FPanel->SetScrollPosition(40, 20);
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  const QPointF p = FPanel->Layers().BitmapToView(QPointF(104, 80));
  const int x = RoundEven(p.x()), y = RoundEven(p.y());
  Drag(x, y, {{x + 20, y + 10}, {x + 40, y + 30}});
  EXPECT_EQ(item->Location(), (TFloatRect{120, 75, 220, 115}));
  // The corner follows the mouse in picture pixels too.
  const QPointF grip = FPanel->Layers().BitmapToView(QPointF(219.5, 114.5));
  Drag(RoundEven(grip.x()), RoundEven(grip.y()), {{RoundEven(grip.x()) + 40, RoundEven(grip.y()) + 20}});
  EXPECT_NEAR(item->Location().Right, 239.5, 0.51);
  EXPECT_NEAR(item->Location().Bottom, 124.5, 0.51);
  EXPECT_EQ(item->Location().Left, 120);
  EXPECT_EQ(item->Location().Top, 75);
}

// A note whose collapse button sits left of its top-left corner.
T2DColorTextItem* NoteWithButton(TSketraLayer* ASheet) {
  auto* note = static_cast<T2DColorTextItem*>(ASheet->CreateDrawObject(DS_ColorText));
  note->SetLocation({100, 60, 200, 120});
  const QString icon = TOstrelSkinMgr::Instance().EditorImgPath() + QStringLiteral("Font-Icon.png");
  note->MinPicFile = icon;
  note->MinBtnFile = icon;
  note->SetWidth(100);
  note->SetHeight(60);
  note->UpdateState();
  return note;
}

TEST_F(SelectionFrameTest, ReadOnlyNotesAndTheHandStillTakeTheirButtonClicks) {
  TSketraLayer* theirs = NewMoveSheet(12, 99);
  T2DColorTextItem* note = NoteWithButton(theirs);
  ASSERT_FALSE(note->MinPicture().Empty());
  const int bx = 100 - note->MinPicture().Width() / 2, by = 60;
  Drag(bx, by, {});
  EXPECT_TRUE(note->IsMinMode());
  EXPECT_FALSE(Frame()->Visible());

  // Moved over the other sheet in the list, and made current.
  FPanel->MovePaperLayer(FPanel->PaperLayerList().IndexOf(FSheet), FPanel->PaperLayerList().Count() - 1);
  FPanel->SetCurPaperLayer(FSheet);
  T2DColorTextItem* mine = NoteWithButton(FSheet);
  FPanel->SetDrawStyte(DS_Handle);
  FPanel->Layers().MouseDown(TMouseButton::mbLeft, ssLeft, bx, by);
  EXPECT_TRUE(mine->IsMinMode());
  EXPECT_EQ(FPanel->CurDrawObject(), mine);
  EXPECT_FALSE(Frame()->Visible());
  FPanel->Layers().MouseUp(TMouseButton::mbLeft, 0, bx, by);
}

TEST_F(SelectionFrameTest, APastedItemComesFramedAndFollowsTheNextDrag) {
  T2DDrawObjectItem* rect = NewItem(DS_Rectangle, {10, 10, 110, 60});
  FPanel->SetCurDrawObject(rect);
  FSheet->CopyToClipBoard();
  FSheet->CopyFromClipBoard();
  T2DDrawObjectItem* pasted = FSheet->DrawObjectList().Last();
  ASSERT_NE(pasted, rect);
  EXPECT_EQ(Frame()->ChildLayer(), pasted);
  EXPECT_TRUE(Frame()->Visible());
  EXPECT_EQ(Frame()->Location(), pasted->Location());
  const TFloatRect before = pasted->Location();
  // The frame holds the mouse from the paste on; a press on the pasted copy drags it.
  Drag(RoundEven(before.Left) + 4, RoundEven(before.Top) + 20,
       {{RoundEven(before.Left) + 14, RoundEven(before.Top) + 25}});
  EXPECT_EQ(pasted->Location(),
            (TFloatRect{before.Left + 10, before.Top + 5, before.Right + 10, before.Bottom + 5}));
  EXPECT_EQ(rect->Location(), (TFloatRect{10, 10, 110, 60}));
  // A press beside it reaches what lies there, not the frame.
  EXPECT_EQ(FPanel->Layers().MouseDown(TMouseButton::mbLeft, ssLeft, 290, 190), nullptr);
  FPanel->Layers().MouseUp(TMouseButton::mbLeft, 0, 290, 190);
}

TEST_F(SelectionFrameTest, WhileSpaceIsHeldAPressStartsNoDrag) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  FPanel->SetVKSPACEDown(true);
  Drag(150, 80, {{170, 90}, {190, 120}});
  EXPECT_FALSE(Frame()->IsDragging());
  EXPECT_EQ(item->Location(), (TFloatRect{100, 60, 200, 100}));
  FPanel->SetVKSPACEDown(false);
  Drag(150, 80, {{170, 90}});
  EXPECT_EQ(item->Location(), (TFloatRect{120, 70, 220, 110}));
}

TEST_F(SelectionFrameTest, AnOpenToolPopupFreezesTheItem) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  FPanel->SetToolPopupOpen(true);
  Drag(150, 80, {{170, 90}});
  EXPECT_EQ(item->Location(), (TFloatRect{100, 60, 200, 100}));
}

TEST_F(SelectionFrameTest, HidingTheSheetOfTheSelectedItemRemovesTheFrame) {
  NewItem(DS_Rectangle, {100, 60, 200, 100});
  Drag(150, 80, {});
  ASSERT_TRUE(Frame()->Visible());
  FSheet->SetVisible(false);
  EXPECT_FALSE(Frame()->Visible());
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
}

TEST_F(SelectionFrameTest, SheetChangesLetTheFrameGo) {
  NewItem(DS_Rectangle, {100, 60, 200, 100});
  Drag(150, 80, {});
  ASSERT_NE(Frame()->ChildLayer(), nullptr);
  TSketraLayer* second = NewMoveSheet(12);
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);
  EXPECT_FALSE(Frame()->Visible());

  FPanel->SetCurPaperLayer(FSheet);
  Drag(150, 80, {});
  ASSERT_NE(Frame()->ChildLayer(), nullptr);
  FPanel->SetCurPaperLayer(second);
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);

  FPanel->SetCurPaperLayer(FSheet);
  Drag(150, 80, {});
  FPanel->SelectNextCurPaperLayer();
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);
  EXPECT_FALSE(Frame()->Visible());
}

TEST_F(SelectionFrameTest, DeletingTheSelectedItemDetachesTheFrameAndUndoKeepsItDetached) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  FPanel->Layers().MouseDown(TMouseButton::mbLeft, ssLeft, 150, 80);
  ASSERT_EQ(Frame()->ChildLayer(), item);
  FSheet->DeleteSelectObject();
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);
  EXPECT_FALSE(Frame()->Visible());
  EXPECT_EQ(FPanel->Layers().MouseListener(), nullptr);
  EXPECT_FALSE(item->Visible());
  FPanel->Layers().MouseUp(TMouseButton::mbLeft, 0, 150, 80);

  // Back and gone again through the history: the frame never holds a hidden item.
  FSheet->Undo();
  Drag(150, 80, {});
  ASSERT_EQ(Frame()->ChildLayer(), item);
  FSheet->Redo();
  EXPECT_EQ(Frame()->ChildLayer(), nullptr);
}

TEST_F(SelectionFrameTest, ANewItemIsSizedByTheMouseThatDrawsIt) {
  FPanel->SetDrawStyte(DS_Rectangle);
  TLayerCollection& layers = FPanel->Layers();
  // The press lands on no layer; the panel starts the item, then the moves reach the frame.
  EXPECT_EQ(layers.MouseDown(TMouseButton::mbLeft, ssLeft, 40, 40), nullptr);
  FSheet->StartDrawObject(40, 40);
  T2DDrawObjectItem* item = FPanel->CurDrawObject();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Frame()->ChildLayer(), item);
  layers.MouseMove(ssLeft, 70, 60);
  layers.MouseMove(ssLeft, 100, 90);
  layers.MouseUp(TMouseButton::mbLeft, 0, 100, 90);
  EXPECT_EQ(item->Location(), (TFloatRect{40, 40, 100, 90}));
  EXPECT_TRUE(Frame()->Visible());
  EXPECT_EQ(Frame()->Location(), item->Location());

  // A line drawn up and to the left ends where the mouse stopped.
  FPanel->SetDrawStyte(DS_Straight);
  layers.MouseDown(TMouseButton::mbLeft, ssLeft, 200, 150);
  FSheet->StartDrawObject(200, 150);
  auto* line = dynamic_cast<T2DStraightItem*>(FPanel->CurDrawObject());
  ASSERT_NE(line, nullptr);
  layers.MouseMove(ssLeft, 180, 120);
  layers.MouseMove(ssLeft, 150, 100);
  layers.MouseUp(TMouseButton::mbLeft, 0, 150, 100);
  EXPECT_EQ(line->EndPos(), QPointF(150, 100));
  EXPECT_EQ(line->StartPos(), QPointF(200, 150));
}

TEST_F(SelectionFrameTest, ArrowKeysNudgeAndSizeTheFramedItem) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 130, 100});
  Drag(110, 80, {});
  FSheet->SetModified(false);
  FPanel->SetDrawObjectLocation(Qt::Key_Left);
  FPanel->SetDrawObjectLocation(Qt::Key_Up);
  FPanel->SetDrawObjectLocation(Qt::Key_Up);
  FPanel->SetDrawObjectLocation(Qt::Key_Right);
  FPanel->SetDrawObjectLocation(Qt::Key_Right);
  FPanel->SetDrawObjectLocation(Qt::Key_Down);
  EXPECT_EQ(item->Location(), (TFloatRect{101, 59, 131, 99}));
  EXPECT_TRUE(FSheet->Modified());

  FPanel->SetDrawObjectSize(Qt::Key_Right);
  FPanel->SetDrawObjectSize(Qt::Key_Down);
  EXPECT_EQ(item->Location(), (TFloatRect{101, 59, 132, 100}));
  for (int i = 0; i < 50; ++i) {
    FPanel->SetDrawObjectSize(Qt::Key_Left);
    FPanel->SetDrawObjectSize(Qt::Key_Up);
  }
  EXPECT_EQ(item->Location(), (TFloatRect{101, 59, 111, 69}));
  EXPECT_EQ(Frame()->Location(), item->Location());

  // Nothing framed: the keys do nothing.
  FPanel->ClearSelection();
  FPanel->SetDrawObjectLocation(Qt::Key_Left);
  EXPECT_EQ(item->Location(), (TFloatRect{101, 59, 111, 69}));
}

TEST_F(SelectionFrameTest, HoverShowsHandleHintsAndCursors) {
  auto* item = static_cast<T2DAffineItem*>(NewItem(DS_Rectangle, {100, 60, 200, 100}));
  Drag(150, 80, {});
  struct Case {
    QPoint Mouse;
    TRBDragState State;
    int Cursor;
    const char* Hint;
  };
  for (const Case& c :
       {Case{{150, 80}, dsMove, crMoveCursor, ""}, Case{{199, 99}, dsSizeBR, crSizeNWSE, "拉伸"},
        Case{{200, 58}, dsSizeTR, crDrag, "旋转"}, Case{{20, 20}, dsNone, crDefault, ""}}) {
    FPanel->Layers().MouseMove(0, c.Mouse.x(), c.Mouse.y());
    // The frame holds the mouse only while a button is down; hover it directly off the item.
    Frame()->MouseMove(0, c.Mouse.x(), c.Mouse.y());
    EXPECT_EQ(Frame()->DragState(), c.State) << c.Mouse.x() << "," << c.Mouse.y();
    EXPECT_EQ(FPanel->Cursor(), c.Cursor) << c.Mouse.x() << "," << c.Mouse.y();
    EXPECT_EQ(FPanel->Hint(), QString::fromUtf8(c.Hint)) << c.Mouse.x() << "," << c.Mouse.y();
  }
  // Turned, the handles turn with the item.
  item->SetAngle(90);
  const QPointF grip = Turned(item, {199, 99});
  Frame()->MouseMove(0, RoundEven(grip.x()), RoundEven(grip.y()));
  EXPECT_EQ(Frame()->DragState(), dsSizeBR);
}

TEST_F(SelectionFrameTest, RendersTheDashedOutlineTheGripAndTheRotationHandle) {
  auto* item = static_cast<T2DAffineItem*>(NewItem(DS_Rectangle, {90, 70, 210, 130}));
  item->SetAngle(20);
  // A rectangle takes the mouse on its outline band.
  const QPointF edge = Turned(item, {95, 100});
  Drag(RoundEven(edge.x()), RoundEven(edge.y()), {});
  ASSERT_TRUE(Frame()->Visible());
  EXPECT_FALSE(Frame()->SpinBitmap().Empty());
  TBitmap32 canvas(FPanel->PictureWidth(), FPanel->PictureHeight());
  canvas.Clear(0xFFFFFFFFu);
  canvas.Draw(0, 0, FPanel->Picture());
  FPanel->Layers().Paint(canvas);
  const QString out = qEnvironmentVariableIsSet("SKETRA_FRAME_PNG")
                          ? qEnvironmentVariable("SKETRA_FRAME_PNG")
                          : FTemp.filePath(QStringLiteral("frame.png"));
  EXPECT_TRUE(canvas.SaveToFile(out));
  // The frame colour shows near the turned bottom-right corner (the grip) and nowhere far from the item.
  const QPointF grip = Turned(item, {210, 130});
  int near = 0;
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x) {
      const TColor32 c = canvas.Pixel(RoundEven(grip.x()) + x, RoundEven(grip.y()) + y);
      if (IsFrameColour(c)) ++near;
    }
  EXPECT_GT(near, 10);
  EXPECT_FALSE(IsFrameColour(canvas.Pixel(10, 10)));
}

TEST_F(SelectionFrameTest, TheSelectionNamesItsItemAndSheetAndEndsOnAnotherToolOrSheet) {
  T2DDrawObjectItem* item = NewItem(DS_Rectangle, {100, 60, 200, 100});
  const TItemSelection& selection = FPanel->Selection();
  const auto click = [&](int X, int Y) {
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
    FPanel->MouseUp(TMouseButton::mbLeft, 0, X, Y);
  };
  EXPECT_TRUE(selection.Items().empty());
  EXPECT_EQ(selection.Sheet(), nullptr);

  click(150, 80);
  ASSERT_EQ(selection.Items().size(), 1u);
  EXPECT_EQ(selection.Items()[0], item);
  EXPECT_TRUE(selection.Contains(item));
  EXPECT_EQ(selection.Sheet(), FSheet);
  EXPECT_EQ(selection.Framed(), item);

  // Empty drawing: nothing selected.
  click(20, 20);
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(selection.Framed(), nullptr);
  EXPECT_FALSE(selection.Contains(item));

  // Another sheet made current keeps nothing of the last one.
  click(150, 80);
  ASSERT_TRUE(selection.Contains(item));
  TSketraLayer* other = NewMoveSheet(12);
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(selection.Framed(), nullptr);
  EXPECT_FALSE(Frame()->Visible());

  // Another tool ends the selection ...
  FPanel->SetCurPaperLayer(FSheet);
  FPanel->SetDrawStyte(DS_Move);
  click(150, 80);
  ASSERT_TRUE(selection.Contains(item));
  FPanel->SetDrawStyte(DS_Rectangle);
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(selection.Framed(), nullptr);

  // ... except the way back to moving after a note is placed: the note stays selected and framed.
  FPanel->SetCurPaperLayer(other);
  FPanel->SetDrawStyte(DS_ColorText);
  click(40, 40);
  EXPECT_EQ(FPanel->DrawStyte(), DS_Move);
  ASSERT_EQ(selection.Items().size(), 1u);
  EXPECT_EQ(selection.Sheet(), other);
  EXPECT_EQ(selection.Framed(), selection.Items()[0]);
  EXPECT_TRUE(Frame()->Visible());
}

}  // namespace
