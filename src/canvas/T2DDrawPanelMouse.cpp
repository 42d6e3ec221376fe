// The draw panel's input: presses, moves and releases from the view, handed to the layers and turned
// into the current tool's strokes, shapes and drags; presses on the items; arrow keys on the framed
// item.
#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/ViewCursors.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TTextEditorIntf.h"
#include "sheets/TSketraLayer.h"

namespace {

// Items whose own click the pen-style window must not hide behind.
bool IsNoteOrPicture(const T2DDrawObjectItem* AItem) {
  if (AItem == nullptr) return false;
  switch (AItem->DrawStyte) {
    case DS_Text:
    case DS_ColorText:
    case DS_TextRoundRect:
    case DS_TextEllipse:
    case DS_Audio:
    case DS_Picture:
      return true;
    default:
      return false;
  }
}

// The tools that place a note where they are pressed, with the note's picture beside the mouse.
bool IsNoteTool(T2DDrawStyte AStyte) {
  return AStyte == DS_Text || AStyte == DS_ColorText || AStyte == DS_TextRoundRect ||
         AStyte == DS_TextEllipse;
}

T2DControlStyte NoteControl(T2DDrawStyte AStyte) {
  switch (AStyte) {
    case DS_Text:
      return CS_Text;
    case DS_TextRoundRect:
      return CS_TextRoundRect;
    case DS_TextEllipse:
      return CS_TextEllipse;
    default:
      return CS_ColorText;
  }
}

}  // namespace

// ---- mouse input -------------------------------------------------------------------------------

QPoint T2DDrawPanel::PicturePoint(int X, int Y) const {
  const QPointF p = ControlToBitmap(X, Y);
  return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

void T2DDrawPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomLayer* hit = nullptr;
  FPressToggled = false;
  if (FLayerMouseEvents) {
    FDeliveringPress = true;
    hit = FLayers.MouseDown(Button, Shift, X, Y);
    FDeliveringPress = false;
  }
  ViewMouseDown(Button, Shift, X, Y, hit);
}

void T2DDrawPanel::MouseMove(TShiftState Shift, int X, int Y) {
  if (FLayerMouseEvents) FLayers.MouseMove(Shift, X, Y);
  ViewMouseMove(Shift, X, Y);
}

void T2DDrawPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FLayerMouseEvents || FLayers.MouseListener() != nullptr) FLayers.MouseUp(Button, Shift, X, Y);
  ViewMouseUp(Button, Shift, X, Y);
}

void T2DDrawPanel::MouseWheel(int ADelta) {
  ScrollBy(0, -ADelta / 20);
  SyncScrollBars();
}

void T2DDrawPanel::WheelAt(QPoint AAngleDelta, QPoint APixelDelta, Qt::KeyboardModifiers AModifiers,
                           QPointF AAt) {
  if (AModifiers.testFlag(Qt::ControlModifier)) {
    if (!FIsLoadPicture) return;
    // A notch is 120; a touchpad's small steps add up to one.
    FZoomWheelRest += AAngleDelta.y() != 0 ? AAngleDelta.y() : AAngleDelta.x();
    while (std::abs(FZoomWheelRest) >= 120) {
      const bool down = FZoomWheelRest < 0;
      FZoomWheelRest += down ? 120 : -120;
      const int index = FGeometry.StepScaleIndex(down);
      if (index != FGeometry.ScaleIndex()) ChangeScaleAt(index, AAt.x(), AAt.y());
    }
    return;
  }
  FZoomWheelRest = 0;
  QPoint angle = AAngleDelta;
  QPoint pixels = APixelDelta;
  // Shift turns a plain wheel sideways, as in most programs.
  if (AModifiers.testFlag(Qt::ShiftModifier) && angle.x() == 0) {
    angle = QPoint(angle.y(), 0);
    pixels = QPoint(pixels.y(), 0);
  }
  if (!pixels.isNull())
    ScrollBy(-pixels.x(), -pixels.y());
  else
    ScrollBy(-angle.x() / 20, -angle.y() / 20);
  SyncScrollBars();
}

void T2DDrawPanel::TakePenPoint(TSketraLayer* ASheet, int X, int Y, quint32 ASpacing) {
  if (!FIsDrawLineMode) {
    FIsDrawLineMode = true;
    ASheet->DrawLineObject()->Clear();
    ASheet->DrawLineObject()->SetCurPenStyte();
  }
  const quint32 now = TickCount ? TickCount() : SteadyTickCount();
  if (now - FLastTick <= ASpacing) return;
  ASheet->SetLineDirty(true);
  const QPointF p = ControlToBitmap(X, Y);
  ASheet->DrawLineObject()->AddPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
  ASheet->SetModified(true);
  // The point is burnt into the ink on the next paint, and the ink tells what it touched.
  RequestRepaint();
  FLastTick = now;
}

void T2DDrawPanel::StartItem(TSketraLayer* ASheet) {
  ASheet->StartDrawObject(FMouseMoveX, FMouseMoveY);
  // A new item is a change of its sheet, even one that is never dragged bigger.
  if (CurDrawObject() != nullptr) ASheet->SetModified(true);
}

void T2DDrawPanel::ViewMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y,
                                 TCustomLayer* LayerHit) {
  FIsMouseMove = false;
  FIsMouseDown = true;
  FItemMenuOpened = false;
  FCalloutPressed = false;
  FBanding = false;
  FMouseMoveX = X;
  FMouseMoveY = Y;
  if (Button == TMouseButton::mbLeft) {
    CloseToolPopups();
    if (FDrawStyte == DS_Handle) SetCursor(crClosedHand);
  }
  TSketraLayer* sheet = FCurPaperLayer;
  if (sheet == nullptr || std::exchange(FPressToggled, false)) return;
  auto* positioned = dynamic_cast<TPositionedLayer*>(LayerHit);
  const bool onEmpty = positioned == nullptr || !positioned->Visible();
  // With the move tool, Shift keeps what is selected: the band adds to it.
  const bool bandAdds = FDrawStyte == DS_Move && (Shift & ssShift) && Button == TMouseButton::mbLeft;
  if (onEmpty && !bandAdds) ClearSelection();
  // A note tool that stays places notes on free places only: a press on an item is the item's, as
  // with the move tool, so that a double click opens the note just placed for typing.
  const bool itemsPress = !onEmpty && FToolLocked && IsNoteTool(FDrawStyte);
  if (FDrawStyte != DS_Move && !itemsPress) FSelection->SetCurrent(nullptr);
  // Space turns the press into a drag of the view, and another user's sheet only scrolls.
  if (FVKSPACEDown || !sheet->CanEdit()) return;
  if (FDrawStyte == DS_Eraser) {
    FMouseCenter = TFloatPoint{static_cast<TFloat>(X), static_cast<TFloat>(Y)};
    const QPoint p = PicturePoint(X, Y);
    // The ink the whole gesture erases comes back with one undo.
    sheet->BeginInkGesture();
    sheet->EraseAt(p.x(), p.y());
  } else if (Button == TMouseButton::mbLeft) {
    if (FDrawStyte == DS_Pen && CurDrawObject() == nullptr) {
      sheet->BeginInkGesture();
      TakePenPoint(sheet, X, Y, 30);
    } else if (FDrawStyte == DS_Move && onEmpty) {
      // A press on empty space with the move tool draws a rubber band.
      FBanding = true;
      FBandAdds = bandAdds;
      FBandEnd = QPoint(X, Y);
    } else if (CurDrawObject() == nullptr) {
      if (FDrawStyte == DS_TextRoundRect || FDrawStyte == DS_TextEllipse)
        FCalloutPressed = true;  // the drag's direction chooses the tail
      else if (IsNoteTool(FDrawStyte))
        Add2DControl(NoteControl(FDrawStyte), X, Y);
      else if (FDrawStyte == DS_Audio)
        Add2DControl(CS_Audio, X, Y);
      else
        StartItem(sheet);
    }
    // A press on an item that is already there changes nothing yet: the frame marks the item's sheet
    // when a drag moves, sizes or turns it. Pen points and placed notes mark the sheet themselves.
  }
  if (FDrawStyte == DS_Eraser || FDrawStyte == DS_Pen) {
    FMouseCenter = TFloatPoint{static_cast<TFloat>(X), static_cast<TFloat>(Y)};
    RequestRepaint();
  }
}

void T2DDrawPanel::ViewMouseMove(TShiftState Shift, int X, int Y) {
  if (!(RBLayer()->Visible() && RBLayer()->HitTest(X, Y))) HideHint();
  TSketraLayer* sheet = FCurPaperLayer;
  const bool leftHeld = (Shift & ssLeft) != 0;
  const bool editable = sheet != nullptr && sheet->CanEdit();
  if (FVKSPACEDown || FDrawStyte == DS_Handle || !editable) {
    // Dragging the view: the only thing a sheet the user may not edit allows.
    if ((FVKSPACEDown || FDrawStyte == DS_Handle) && FIsMouseDown) {
      ScrollBy(FMouseMoveX - X, FMouseMoveY - Y);
      SyncScrollBars();
      FMouseMoveX = X;
      FMouseMoveY = Y;
    }
    if (FIsMouseDown) FIsMouseMove = true;
    return;
  }
  if (FDrawStyte == DS_Eraser) {
    FMouseCenter = TFloatPoint{static_cast<TFloat>(X), static_cast<TFloat>(Y)};
    if (FIsMouseDown) {
      const QPoint p = PicturePoint(X, Y);
      sheet->EraseAt(p.x(), p.y());
      RequestRepaint();
    } else {
      RepaintFront();
    }
    if (FIsMouseDown) FIsMouseMove = true;
    return;
  }
  if (FBanding) {
    if (FIsMouseDown) {
      FBandEnd = QPoint(X, Y);
      FIsMouseMove = true;
      RepaintFront();
    }
    return;
  }
  if (leftHeld && FIsMouseDown) {
    if (FDrawStyte == DS_Pen && CurDrawObject() == nullptr)
      TakePenPoint(sheet, X, Y, 5);
    else if (CurDrawObject() == nullptr && !IsNoteTool(FDrawStyte))
      StartItem(sheet);
  }
  if (FDrawStyte == DS_Pen || IsNoteTool(FDrawStyte) || FDrawStyte == DS_Audio) {
    FMouseCenter = TFloatPoint{static_cast<TFloat>(X), static_cast<TFloat>(Y)};
    RepaintFront();
  }
  if (FIsMouseDown) FIsMouseMove = true;
}

QRect T2DDrawPanel::BandRect() const {
  if (!FBanding) return {};
  // Both corners inside, whichever way it was drawn.
  return QRect(QPoint(std::min(FMouseMoveX, FBandEnd.x()), std::min(FMouseMoveY, FBandEnd.y())),
               QPoint(std::max(FMouseMoveX, FBandEnd.x()), std::max(FMouseMoveY, FBandEnd.y())));
}

void T2DDrawPanel::ViewMouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  FIsMouseDown = false;
  if (FBanding && Button == TMouseButton::mbLeft) {
    FBandEnd = QPoint(X, Y);
    const QRect band = BandRect();
    FBanding = false;
    RepaintFront();
    TSketraLayer* sheet = FCurPaperLayer;
    if (sheet == nullptr || !sheet->CanEdit() || !sheet->Visible()) return;
    // What the band touches, not only what it holds; in picture coordinates, as the items lie.
    const QPointF a = ControlToBitmap(band.left(), band.top());
    const QPointF b = ControlToBitmap(band.right() + 1, band.bottom() + 1);
    std::vector<T2DDrawObjectItem*> items;
    if (FBandAdds) {
      const auto kept = FSelection->Items();
      items.assign(kept.begin(), kept.end());
    }
    const T2DDrawObjectList& list = sheet->DrawObjectList();
    for (int i = 0; i < list.Count(); ++i) {
      T2DDrawObjectItem* item = list[i];
      if (!item->Visible() || std::find(items.begin(), items.end(), item) != items.end()) continue;
      const TFloatRect r = TRubberbandLayerEx::ItemBounds(*item);
      if (r.Left <= b.x() && r.Right >= a.x() && r.Top <= b.y() && r.Bottom >= a.y()) items.push_back(item);
    }
    if (!items.empty() || !FBandAdds) FSelection->SelectItems(std::move(items));
    if (OnDrawObject) OnDrawObject(sheet);
    return;
  }
  FBanding = false;
  if (FDrawStyte == DS_Handle && Button == TMouseButton::mbLeft) SetCursor(crOpenHand);
  TSketraLayer* sheet = FCurPaperLayer;
  // An erasure ends with its release, whatever else the release does.
  if (sheet != nullptr && !FIsDrawLineMode) sheet->EndInkGesture();
  if (sheet == nullptr || !sheet->CanEdit() || FVKSPACEDown) return;
  if (Button == TMouseButton::mbRight) {
    // A right-click on an item opens that item's menu only.
    if (std::exchange(FItemMenuOpened, false)) {
      FLayers.ReleaseMouseCapture();
      return;
    }
    if (sheet->Visible()) {
      if (FDrawStyte == DS_Eraser) {
        FToolPopupOpen = true;
        if (OnToolPopup) OnToolPopup(TToolPopupKind::EraserSize);
      } else if (!IsNoteOrPicture(CurDrawObject())) {
        FToolPopupOpen = true;
        if (OnToolPopup) OnToolPopup(TToolPopupKind::PenStyte);
      }
    }
    FLayers.ReleaseMouseCapture();
    return;
  }
  if (Button != TMouseButton::mbLeft) return;
  if (std::exchange(FCalloutPressed, false))
    FPlacement.PlaceCallout(NoteControl(FDrawStyte), FMouseMoveX, FMouseMoveY, X, Y);
  if (FIsDrawLineMode) {
    // The points taken since the last paint are burnt in before the buffer is emptied.
    if (sheet->LineDirty()) sheet->FlushLine();
    sheet->DrawLineObject()->Clear();
    FIsDrawLineMode = false;
    sheet->EndInkGesture();
  }
  const QPoint p = PicturePoint(X, Y);
  sheet->EndDrawObject(p.x(), p.y());
  ReturnToMove();
  if (OnDrawObject) OnDrawObject(sheet);
}

void T2DDrawPanel::DoViewMouseEnter() {
  if (!FInited || FLayers.MouseListener() != nullptr) return;
  switch (FDrawStyte) {
    case DS_Move:
      SetCursor(crDefault);
      break;
    case DS_Handle:
      SetCursor(crOpenHand);
      break;
    case DS_Pen:
    case DS_AffineLine:
      SetCursor(crPenCursor);
      break;
    case DS_Eraser:
      SetCursor(crNone);
      break;
    case DS_Straight:
    case DS_Arrow:
    case DS_Rectangle:
    case DS_RoundRect:
    case DS_CloudRect:
    case DS_Ellipse:
    case DS_Text:
    case DS_ColorText:
    case DS_Audio:
    case DS_TextRoundRect:
    case DS_TextEllipse:
      SetCursor(crPreciseSelect);
      break;
    default:
      break;
  }
}

void T2DDrawPanel::ViewMouseEnter() {
  FIsMouseEnter = true;
  if (!FIsMouseDown) DoViewMouseEnter();
  RepaintFront();
}

void T2DDrawPanel::ViewMouseLeave() {
  FIsMouseEnter = false;
  SetCursor(crDefault);
  RepaintFront();
}

void T2DDrawPanel::DoGesture(int AGestureID) {
  if (AGestureID == 1) {
    if (FCurPaperLayer != nullptr && FCurPaperLayer->Visible()) FCurPaperLayer->SetVisible(false);
  } else if (AGestureID == 2) {
    if (OnRightGesture) OnRightGesture();
  }
}

// ---- presses on items and keys on the framed item --------------------------------------------

void T2DDrawPanel::DoObjectMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X,
                                     int Y) {
  auto* item = dynamic_cast<T2DDrawObjectItem*>(Sender);
  // Only the current sheet's items are pressed (TakesMouse); one of another sheet is left alone.
  TSketraLayer* sheet = SheetOf(item);
  if (item == nullptr || sheet == nullptr || sheet != FCurPaperLayer) return;
  const bool sheetShown = sheet->Visible() && item->Visible();
  if (FDrawStyte == DS_Handle) {
    if (!sheetShown) return;
    FSelection->SetCurrent(item);
    // The hand still opens notes and pictures with a click.
    if (auto* note = dynamic_cast<T2DColorTextItem*>(item))
      note->ExecMouseClick(X, Y);
    else if (auto* voice = dynamic_cast<T2DAudioItem*>(item))
      voice->ExecMouseClick(X, Y);
    else if (auto* picture = dynamic_cast<T2DPictureItem*>(item))
      picture->ExecMouseClick(X, Y);
    return;
  }
  if (FDrawStyte == DS_Pen || FDrawStyte == DS_Eraser) return;
  if (Button != TMouseButton::mbLeft && FToolPopupOpen) return;
  if (EditableSheetOf(item) != nullptr) {
    if (FEditor != nullptr && FEditor->OwnerItem() != nullptr && FEditor->OwnerItem() != item)
      CloseTextEditor();
    if (!sheetShown) return;
    // Shift+click with the move tool adds the item to what is selected. With nothing selected the
    // press frames the item as before, so that Shift snaps the drag it starts.
    if (FDrawStyte == DS_Move && Button == TMouseButton::mbLeft && (Shift & ssShift) && !FVKSPACEDown &&
        !FSelection->IsEmpty() && EditableSheetOf(FSelection->Current()) == sheet) {
      FSelection->Toggle(item);
      FPressToggled = true;
      if (OnDrawObject) OnDrawObject(sheet);
      return;
    }
    // A press on a member of a group moves the group.
    if (FSelection->IsGroup() && FSelection->Contains(item)) {
      FLayers.SetMouseListener(FSelection->Frame());
      FSelection->Frame()->MouseDown(Button, Shift, X, Y);
      return;
    }
    // A press leaves the item where its sheet stores it: only the frame comes over everything.
    FSelection->Select(item);
    FSelection->Frame()->MouseDown(Button, Shift, X, Y);
  } else {
    // Read-only: the item keeps the mouse for its own buttons (collapse, play); nothing is framed,
    // and it stays where it lies in its sheet: looking changes no pixel of the view.
    FSelection->Hold(item);
    if (item->OnMouseDownEx) item->OnMouseDownEx(item, Button, Shift, X, Y);
  }
}

bool T2DDrawPanel::DoObjectPopup(T2DDrawObjectItem*) {
  // Drawing and dragging tools keep right-clicks for themselves (pen style, eraser size).
  if (FDrawStyte == DS_Handle || FDrawStyte == DS_Pen || FDrawStyte == DS_Eraser) {
    FLayers.ReleaseMouseCapture();
    return false;
  }
  FItemMenuOpened = true;
  return true;
}

void T2DDrawPanel::BeginSizeObject(int X, int Y) {
  T2DDrawObjectItem* item = FSelection->Current();
  if (item == nullptr) return;
  FSelection->Attach(item);
  FSelection->Frame()->BeginSizeDrag(X, Y);
}

void T2DDrawPanel::SetDrawObjectLocation(int Key) {
  if (FSelection->IsGroup()) {
    // The group moves as one step.
    TSketraLayer* sheet = EditableSheetOf(FSelection->Current());
    if (sheet == nullptr) return;
    std::vector<TSketraLayer::TItemChange> changes;
    for (T2DDrawObjectItem* member : FSelection->Items())
      changes.push_back({member, TSketraLayer::ItemState(*member), {}});
    FSelection->Frame()->NudgeLocation(Key);
    for (TSketraLayer::TItemChange& change : changes) change.After = TSketraLayer::ItemState(*change.Item);
    sheet->RecordItemChanges(std::move(changes));
    return;
  }
  T2DDrawObjectItem* item = FSelection->Framed();
  TSketraLayer* sheet = EditableSheetOf(item);
  if (sheet == nullptr) return;
  // Each press of an arrow is a step of its own.
  sheet->BeginItemChange(item);
  FSelection->Frame()->NudgeLocation(Key);
  sheet->EndItemChange(item);
}

void T2DDrawPanel::SetDrawObjectSize(int Key) {
  T2DDrawObjectItem* item = FSelection->Framed();
  TSketraLayer* sheet = EditableSheetOf(item);
  if (sheet == nullptr) return;
  sheet->BeginItemChange(item);
  FSelection->Frame()->NudgeSize(Key);
  sheet->EndItemChange(item);
}
