#include "canvas/TRubberbandLayerEx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "canvas/T2DDrawPanel.h"
#include "canvas/ViewCursors.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DShrinkItem.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/Polygons.h"
#include "sheets/TSketraLayer.h"

using namespace sketra::raster;

namespace {

constexpr TColor32 kFrameColor = 0xFF4AFFFFu;

bool IsCornerState(TRBDragState s) {
  return s == dsSizeTL || s == dsSizeTR || s == dsSizeBL || s == dsSizeBR;
}

bool MovesLeft(TRBDragState s) {
  return s == dsSizeL || s == dsSizeTL || s == dsSizeBL;
}
bool MovesRight(TRBDragState s) {
  return s == dsSizeR || s == dsSizeTR || s == dsSizeBR;
}
bool MovesTop(TRBDragState s) {
  return s == dsSizeT || s == dsSizeTL || s == dsSizeTR;
}
bool MovesBottom(TRBDragState s) {
  return s == dsSizeB || s == dsSizeBL || s == dsSizeBR;
}

TFloat Quantise(TFloat v, int q) {
  return q > 0 ? static_cast<TFloat>(std::nearbyint(v / q) * q) : v;
}

// Keeps one axis of a size drag: the edge under the mouse follows it, the edges swap when they cross
// and stay 1 apart, the size stays within its limits.
void SizeAxis(TFloat& ALow, TFloat& AHigh, bool AMovesLow, bool AMovesHigh, TFloat AMouse, TFloat AMin,
              TFloat AMax, bool& AMouseOnLow) {
  AMouseOnLow = AMovesLow;
  if (!AMovesLow && !AMovesHigh) return;
  (AMovesLow ? ALow : AHigh) = AMouse;
  if (ALow > AHigh) {
    std::swap(ALow, AHigh);
    AMouseOnLow = !AMouseOnLow;
  }
  if (ALow == AHigh) {
    if (AMouseOnLow)
      ALow = AHigh - 1;
    else
      AHigh = ALow + 1;
  }
  TFloat size = AHigh - ALow;
  if (size < AMin) size = AMin;
  if (AMax >= AMin && AMax > 0 && size > AMax) size = AMax;
  if (AMouseOnLow)
    ALow = AHigh - size;
  else
    AHigh = ALow + size;
}

}  // namespace

TRubberbandLayerEx::TRubberbandLayerEx(TLayerCollection* ALayerCollection, T2DDrawPanel* ADrawPanel)
    : TPositionedLayer(ALayerCollection), FDrawPanel(ADrawPanel) {
  SetScaled(true);
  // A missing picture only leaves the rotation handle undrawn; the zone still rotates.
  FBitmap.LoadFromFile(TOstrelSkinMgr::Instance().EditorImgPath() + QStringLiteral("Spin.png"));
}

TRubberbandLayerEx::~TRubberbandLayerEx() {
  FChildLayer = nullptr;
}

void TRubberbandLayerEx::SetChildLayer(T2DDrawObjectItem* AChild) {
  // Letting go of an item (deselected, deleted, about to be freed) ends the change of it.
  if (FChangeItem != nullptr && FChangeItem != AChild) EndItemChange();
  if (AChild != nullptr && IsGroup()) SetGroup({});
  FChildLayer = AChild;
  FIsDragging = false;
  FDragState = dsNone;
  FNeedInit = true;
  if (FChildLayer != nullptr) UpdateChildLayer();
  Changed();
}

void TRubberbandLayerEx::SetGroup(std::vector<T2DDrawObjectItem*> AItems) {
  EndGroupChange();
  if (!AItems.empty() && FChildLayer != nullptr) SetChildLayer(nullptr);
  FGroup = std::move(AItems);
  FIsDragging = false;
  FDragState = dsNone;
  FNeedInit = true;
  UpdateChildLayer();
  Changed();
}

TFloatRect TRubberbandLayerEx::ItemBounds(const T2DDrawObjectItem& AItem) {
  const TFloatRect r = AItem.Location();
  const auto* affine = dynamic_cast<const T2DAffineItem*>(&AItem);
  if (affine == nullptr || affine->Angle() % 360 == 0) return r;
  // The corners turned about the centre, as the item is drawn.
  TAffineTransformation turn;
  turn.Rotate((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0, affine->Angle());
  TFloatRect b{};
  bool first = true;
  for (const QPointF& corner : {QPointF(r.Left, r.Top), QPointF(r.Right, r.Top), QPointF(r.Right, r.Bottom),
                                QPointF(r.Left, r.Bottom)}) {
    const QPointF p = turn.Transform(corner);
    const auto x = static_cast<TFloat>(p.x()), y = static_cast<TFloat>(p.y());
    if (first) {
      b = {x, y, x, y};
      first = false;
    }
    b.Left = std::min(b.Left, x);
    b.Top = std::min(b.Top, y);
    b.Right = std::max(b.Right, x);
    b.Bottom = std::max(b.Bottom, y);
  }
  return b;
}

void TRubberbandLayerEx::UpdateChildLayer() {
  if (IsGroup()) {
    TFloatRect b = ItemBounds(*FGroup.front());
    for (const T2DDrawObjectItem* item : FGroup) {
      const TFloatRect r = ItemBounds(*item);
      b.Left = std::min(b.Left, r.Left);
      b.Top = std::min(b.Top, r.Top);
      b.Right = std::max(b.Right, r.Right);
      b.Bottom = std::max(b.Bottom, r.Bottom);
    }
    FTakingChildLocation = true;
    SetLocation(b);
    FTakingChildLocation = false;
    return;
  }
  if (FChildLayer == nullptr) return;
  FTakingChildLocation = true;
  SetLocation(FChildLayer->Location());
  FTakingChildLocation = false;
}

void TRubberbandLayerEx::DoSetLocation(const TFloatRect& ANewLocation) {
  const TFloatRect old = Location();
  TPositionedLayer::DoSetLocation(ANewLocation);
  if (FTakingChildLocation) return;
  if (IsGroup()) {
    // A group only moves: every item by what the bounds moved.
    const TFloat dx = ANewLocation.Left - old.Left, dy = ANewLocation.Top - old.Top;
    for (T2DDrawObjectItem* item : FGroup) {
      TFloatRect r = item->Location();
      r.Left += dx;
      r.Right += dx;
      r.Top += dy;
      r.Bottom += dy;
      item->SetLocation(r);
    }
    return;
  }
  if (FChildLayer != nullptr) FChildLayer->SetLocation(ANewLocation);
}

void TRubberbandLayerEx::BeginGroupChange() {
  if (!FGroupJson.empty() || FDrawPanel == nullptr) return;
  for (T2DDrawObjectItem* item : FGroup) {
    if (FDrawPanel->EditableSheetOf(item) == nullptr) continue;
    const TSketraLayer::TItemState state = TSketraLayer::ItemState(*item);
    FGroupJson.emplace_back(item, state.Json);
    FGroupBefore.push_back(state.Location);
  }
}

void TRubberbandLayerEx::EndGroupChange() {
  if (FGroupJson.empty()) return;
  std::vector<TSketraLayer::TItemChange> changes;
  TSketraLayer* owner = nullptr;
  for (size_t i = 0; i < FGroupJson.size(); ++i) {
    T2DDrawObjectItem* item = FGroupJson[i].first;
    auto* sheet = dynamic_cast<TSketraLayer*>(item->Host());
    // An item that left its sheet meanwhile went with a step of its own.
    if (sheet == nullptr || sheet->DrawObjectList().IndexOf(item) < 0) continue;
    owner = sheet;
    changes.push_back(TSketraLayer::TItemChange{
        item, TSketraLayer::TItemState{std::move(FGroupJson[i].second), FGroupBefore[i]},
        TSketraLayer::ItemState(*item)});
  }
  FGroupJson.clear();
  FGroupBefore.clear();
  if (owner != nullptr) owner->RecordItemChanges(std::move(changes));
}

QPointF TRubberbandLayerEx::ToPicture(const QPointF& AView) const {
  return LayerCollection() != nullptr && Scaled() ? LayerCollection()->ViewToBitmap(AView) : AView;
}

void TRubberbandLayerEx::SetViewCursor(int ACursor) {
  if (FDrawPanel != nullptr) FDrawPanel->SetCursor(ACursor);
}

bool TRubberbandLayerEx::HitTest(int X, int Y) const {
  if (FChildLayer != nullptr && FChildLayer->HitTest(X, Y)) return true;
  if (IsGroup() && FDrawPanel != nullptr) {
    // Within the bounds, unless an item outside the group lies there: a press on it selects it.
    const QPointF p = ToPicture(QPointF(X, Y));
    const TFloatRect& b = Location();
    if (p.x() >= b.Left && p.x() <= b.Right && p.y() >= b.Top && p.y() <= b.Bottom) {
      T2DDrawObjectItem* under = FDrawPanel->ItemAt(X, Y);
      if (under == nullptr || std::find(FGroup.begin(), FGroup.end(), under) != FGroup.end()) return true;
    }
  }
  // Off the item the tool's own cursor comes back.
  if (FDrawPanel != nullptr) FDrawPanel->DoViewMouseEnter();
  return false;
}

TRBDragState TRubberbandLayerEx::GetDragState(int X, int Y) {
  FTestX = X;
  FTestY = Y;
  if (!Visible()) return dsMove;
  if (IsGroup()) return HitTest(X, Y) ? dsMove : dsNone;
  T2DDrawObjectItem* child = FChildLayer;
  if (child == nullptr) return dsNone;
  if (!child->ShowSizeBox()) return child->HitTest(X, Y) ? dsMove : dsNone;
  if (auto* line = dynamic_cast<T2DStraightItem*>(child)) return line->GetDragState(X, Y);

  QString hint;
  int x = X, y = Y;
  auto* affine = dynamic_cast<T2DAffineItem*>(child);
  if (child->CanClickEvent(X, Y, hint)) {
    if (FDrawPanel != nullptr) FDrawPanel->ShowClickHint(child, X, Y, hint);
    return dsNone;
  }
  if (affine != nullptr) {
    const QPointF p = affine->Transformation().ReverseTransform(QPointF(X, Y));
    x = RoundEven(p.x());
    y = RoundEven(p.y());
  }

  TRect r = RoundRect(child->ViewRect());
  r.Right -= 1;
  r.Bottom -= 1;
  const int h = HandleSize + 1;
  const bool corners = (Handles & rhCorners) != 0;
  if (std::abs(x - r.Right) < h + 5 && std::abs(y - r.Bottom) < h + 5 && corners &&
      !(Handles & rhNotBRCorner) && child->ShowGrip()) {
    if (FDrawPanel != nullptr) FDrawPanel->ShowHint(QStringLiteral("拉伸"));
    return dsSizeBR;
  }
  if (x >= r.Right - 10 && y <= r.Top + 10 && x - r.Right <= h + 10 && r.Top - y <= h + 10 && corners &&
      !(Handles & rhNotTRCorner) && affine != nullptr) {
    if (FDrawPanel != nullptr) FDrawPanel->ShowHint(QStringLiteral("旋转"));
    return dsSizeTR;
  }
  if ((Handles & rhCenter) && x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return dsMove;
  // Notes and pictures are dragged by any point they take, their buttons included.
  if (child->DrawStyte == DS_ColorText || child->DrawStyte == DS_Audio || child->DrawStyte == DS_Picture) {
    if (child->HitTest(X, Y)) return dsMove;
  }
  return dsNone;
}

void TRubberbandLayerEx::BeginSizeDrag(int X, int Y) {
  FTestX = X;
  FTestY = Y;
  FOldLocation = Location();
  FMouseShift = QPointF(0, 0);
  FDragState = dsSizeBR;
  FIsDragging = true;
  FNeedInit = true;
  // A new line is drawn from its start: its end is the corner that follows the mouse.
  if (auto* line = dynamic_cast<T2DStraightItem*>(FChildLayer)) {
    const QPointF e = line->EndPos();
    line->GetDragState(RoundEven(e.x()), RoundEven(e.y()));
  }
}

void TRubberbandLayerEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSketraLayer* sheet = FDrawPanel != nullptr ? FDrawPanel->CurPaperLayer() : nullptr;
  if (FDrawPanel != nullptr && (sheet == nullptr || !sheet->Visible())) return;
  // Shift+press on an item's body adds it to the selection or takes it out.
  if (FDrawPanel != nullptr && Button == TMouseButton::mbLeft && (Shift & ssShift) &&
      FDrawPanel->DrawStyte() == DS_Move && !FDrawPanel->VKSPACEDown() && GetDragState(X, Y) == dsMove &&
      FDrawPanel->ToggleItemAt(X, Y))
    return;
  if (IsGroup()) {
    if (FDrawPanel != nullptr && FDrawPanel->VKSPACEDown()) return;
    if (Button != TMouseButton::mbLeft) return;
    BeginGroupChange();
    FDragState = GetDragState(X, Y);
    FIsDragging = FDragState == dsMove;
    FOldLocation = Location();
    const QPointF p = ToPicture(QPointF(X, Y));
    FMouseShift = QPointF(p.x() - FOldLocation.Left, p.y() - FOldLocation.Top);
    return;
  }
  // Only an item of the current sheet, on a sheet its user created, is dragged: the rights are the
  // item's own sheet's.
  if (sheet != nullptr &&
      (FChildLayer != nullptr ? FDrawPanel->EditableSheetOf(FChildLayer) == nullptr : !sheet->CanEdit())) {
    if (FDrawPanel->OnViewMouseDown) FDrawPanel->OnViewMouseDown(Button, Shift, X, Y);
    SetVisible(false);
    SetChildLayer(nullptr);
    FDrawPanel->SetCurDrawObject(nullptr);
    return;
  }
  // Whatever this press and its release do to the item (move, size, turn, collapse) is one step.
  if (FDrawPanel != nullptr && FChildLayer != nullptr && FChangeItem == nullptr &&
      Button == TMouseButton::mbLeft) {
    if (TSketraLayer* owner = FDrawPanel->EditableSheetOf(FChildLayer)) {
      FChangeItem = FChildLayer;
      owner->BeginItemChange(FChangeItem);
    }
  }
  if (!FIsDragging) {
    FDragState = GetDragState(X, Y);
    FIsDragging = FDragState != dsNone;
    if (FIsDragging) {
      FOldLocation = Location();
      const QPointF p = ToPicture(QPointF(X, Y));
      FMouseShift =
          FDragState == dsMove ? QPointF(p.x() - FOldLocation.Left, p.y() - FOldLocation.Top) : QPointF(0, 0);
    }
  }
  // A copy: the item's handler may end the selection, which clears the frame's handlers.
  if (const auto handler = OnMouseDown) handler(this, Button, Shift, X, Y);
  if (FDrawPanel == nullptr) return;
  // Space turns the mouse into the hand: the press belongs to scrolling, not to the item.
  if (FDrawPanel->VKSPACEDown()) {
    FIsDragging = false;
    FDragState = dsNone;
    return;
  }
  FDrawPanel->SetCurDrawObject(FChildLayer);
  if (Button == TMouseButton::mbRight) {
    FIsDragging = false;
  } else if (Button == TMouseButton::mbLeft && FIsDragging && FDragState == dsMove &&
             FChildLayer != nullptr) {
    SetVisible(true);
    UpdateChildLayer();
    FOldLocation = Location();
  }
}

void TRubberbandLayerEx::MouseMove(TShiftState Shift, int X, int Y) {
  if (FDrawPanel != nullptr && FDrawPanel->VKSPACEDown()) return;
  if (FDrawPanel != nullptr) FDrawPanel->HideHint();
  if (!Visible()) return;
  if (IsGroup()) {
    if (!FIsDragging) {
      SetViewCursor(GetDragState(X, Y) == dsMove ? crMoveCursor : crDefault);
    } else if (!(FDrawPanel != nullptr && FDrawPanel->ToolPopupOpen())) {
      TFloatRect r;
      if (DragRect(Shift, X, Y, r) && !(r == Location())) {
        SetLocation(r);
        if (OnUserChange) OnUserChange(this);
      }
    }
    return;
  }
  T2DDrawObjectItem* child = FChildLayer;
  if (!FIsDragging) {
    FDragState = GetDragState(X, Y);
    int cursor = crDefault;
    if (dynamic_cast<T2DStraightItem*>(child) == nullptr) {
      switch (FDragState) {
        case dsMove:
          cursor = crMoveCursor;
          break;
        case dsSizeL:
        case dsSizeR:
          cursor = crSizeWE;
          break;
        case dsSizeT:
        case dsSizeB:
          cursor = crSizeNS;
          break;
        case dsSizeTL:
        case dsSizeBR:
          cursor = crSizeNWSE;
          break;
        case dsSizeBL:
          cursor = crSizeNESW;
          break;
        case dsSizeTR:
          cursor = crDrag;
          break;
        case dsNone:
          break;
      }
    }
    SetViewCursor(cursor);
  } else if (child != nullptr && child->CanMove() &&
             !(FDrawPanel != nullptr && FDrawPanel->ToolPopupOpen())) {
    const QPointF mouse = ToPicture(QPointF(X, Y));
    auto* affine = dynamic_cast<T2DAffineItem*>(child);
    if (FNeedInit) {
      FNeedInit = false;
      const TFloatRect v = child->ViewRect();
      QPointF tl(v.Left, v.Top);
      if (affine != nullptr) tl = affine->Transformation().Transform(tl);
      FTopLeft = ToPicture(tl);
    }
    if (affine != nullptr && FDragState == dsSizeTR) {
      RotateChild(Shift, mouse);
    } else {
      TFloatRect r;
      if (DragRect(Shift, X, Y, r) && !(r == Location())) {
        SetLocation(r);
        if (OnUserChange) OnUserChange(this);
      }
    }
  }
  // A copy: the item's handler may end the selection, which clears the frame's handlers.
  if (const auto handler = OnMouseMove) handler(this, Shift, X, Y);
}

void TRubberbandLayerEx::RotateChild(TShiftState Shift, const QPointF& AMouse) {
  auto* affine = dynamic_cast<T2DAffineItem*>(FChildLayer);
  if (affine == nullptr) return;
  const TFloatRect loc = affine->Location();
  const double w = loc.Width(), h = loc.Height();
  if (!(w > 0) || !(h > 0)) return;
  const double mx = AMouse.x() - loc.Left, my = AMouse.y() - loc.Top;
  const double toDegrees = 180.0 / std::numbers::pi;
  int angle;
  if (mx != w / 2) {
    angle = RoundEven((std::atan(-h / w) - std::atan((my - h / 2) / (mx - w / 2))) * toDegrees);
    if (mx < w / 2) angle += 180;
  } else {
    angle = RoundEven(std::atan(-h / w) * toDegrees);
  }
  if (Shift & ssShift) angle -= angle % 15;
  const qint32 before = affine->Angle();
  affine->SetAngle(angle);
  UpdateChildLayer();
  // A turn is a change of the sheet like a move.
  if (affine->Angle() != before && OnUserChange) OnUserChange(this);
}

TFloatRect TRubberbandLayerEx::AffineCornerRect(TShiftState Shift, QPointF AMouse) const {
  auto* affine = static_cast<T2DAffineItem*>(FChildLayer);
  const double angle = affine->Angle();
  if (Shift & ssShift) {
    // Measured along the item's own axes from the fixed corner.
    TAffineTransformation axes;
    axes.Rotate(0, 0, angle);
    QPointF d = axes.ReverseTransform(AMouse - FTopLeft);
    const double u = d.x(), v = d.y();
    const double sv = v < 0 ? -1.0 : 1.0, su = u < 0 ? -1.0 : 1.0;
    auto* picture = dynamic_cast<T2DPictureItem*>(affine);
    if (picture != nullptr && picture->DefaultWidth() > 0 && picture->DefaultHeight() > 0) {
      d = QPointF(u, sv * std::fabs(u) * picture->DefaultHeight() / picture->DefaultWidth());
    } else if (picture == nullptr) {
      const double side = std::max(std::fabs(u), std::fabs(v));
      d = QPointF(su * side, sv * side);
    }
    AMouse = FTopLeft + axes.Transform(d);
  }
  const QPointF centre = (FTopLeft + AMouse) / 2.0;
  TAffineTransformation rotation;
  rotation.Rotate(centre.x(), centre.y(), angle);
  const QPointF a = rotation.ReverseTransform(FTopLeft);
  const QPointF b = rotation.ReverseTransform(AMouse);
  TFloatRect r{static_cast<TFloat>(a.x()), static_cast<TFloat>(a.y()), static_cast<TFloat>(b.x()),
               static_cast<TFloat>(b.y())};
  if (r.Left == r.Right) r.Right += 1;
  if (r.Top == r.Bottom) r.Bottom += 1;
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

TFloatRect TRubberbandLayerEx::EdgeRect(TShiftState Shift, const QPointF& AMouse) const {
  TFloatRect r = FOldLocation;
  bool mouseLeft = false, mouseTop = false;
  const bool horz = MovesLeft(FDragState) || MovesRight(FDragState);
  const bool vert = MovesTop(FDragState) || MovesBottom(FDragState);
  TFloat mx = static_cast<TFloat>(AMouse.x()), my = static_cast<TFloat>(AMouse.y());
  if (Options & roQuantized) {
    mx = Quantise(mx, Quantum);
    my = Quantise(my, Quantum);
  }
  SizeAxis(r.Left, r.Right, MovesLeft(FDragState), MovesRight(FDragState), mx, MinWidth, MaxWidth, mouseLeft);
  SizeAxis(r.Top, r.Bottom, MovesTop(FDragState), MovesBottom(FDragState), my, MinHeight, MaxHeight,
           mouseTop);
  if (!(Shift & ssShift)) return r;

  const TFloat w = r.Width(), h = r.Height();
  auto setWidth = [&](TFloat AWidth) {
    if (mouseLeft)
      r.Left = r.Right - AWidth;
    else
      r.Right = r.Left + AWidth;
  };
  auto setHeight = [&](TFloat AHeight) {
    if (mouseTop)
      r.Top = r.Bottom - AHeight;
    else
      r.Bottom = r.Top + AHeight;
  };
  if (dynamic_cast<T2DStraightItem*>(FChildLayer) != nullptr) {
    const double ratio = w > 0 ? h / w : 2.0;
    if (ratio < 0.5)
      setHeight(1);
    else if (ratio > 1.5)
      setWidth(1);
    else if (vert)
      setHeight(w);
    else
      setWidth(h);
  } else if (auto* picture = dynamic_cast<T2DPictureItem*>(FChildLayer)) {
    if (picture->DefaultWidth() > 0 && picture->DefaultHeight() > 0)
      r.Bottom = r.Top + w * picture->DefaultHeight() / picture->DefaultWidth();
  } else if (dynamic_cast<T2DAffineItem*>(FChildLayer) != nullptr) {
    if (w < h && horz)
      setWidth(h);
    else if (h < w && vert)
      setHeight(w);
    else if (w < h)
      r.Right = r.Left + h;
    else
      r.Bottom = r.Top + w;
  }
  return r;
}

bool TRubberbandLayerEx::DragRect(TShiftState Shift, int X, int Y, TFloatRect& ARect) {
  auto* affine = dynamic_cast<T2DAffineItem*>(FChildLayer);
  if (FDragState == dsNone) return false;
  const QPointF mouse = ToPicture(QPointF(X, Y));
  if (FDragState == dsMove) {
    TFloat left = static_cast<TFloat>(mouse.x() - FMouseShift.x());
    TFloat top = static_cast<TFloat>(mouse.y() - FMouseShift.y());
    if ((Options & roQuantized) && !(Shift & ssShift)) {
      left = Quantise(left, Quantum);
      top = Quantise(top, Quantum);
    }
    ARect = {left, top, left + FOldLocation.Width(), top + FOldLocation.Height()};
    return true;
  }
  if (affine != nullptr && IsCornerState(FDragState)) {
    ARect = AffineCornerRect(Shift, mouse);
  } else if (affine != nullptr) {
    // Side drags of a turned item work in its unturned frame.
    ARect = EdgeRect(Shift, ToPicture(affine->Transformation().ReverseTransform(QPointF(X, Y))));
  } else {
    ARect = EdgeRect(Shift, mouse);
  }
  if (OnResizing) OnResizing(this, FOldLocation, ARect, FDragState, Shift);
  if ((Options & roKeepAspectRatio) && FOldLocation.Width() > 0 && FOldLocation.Height() > 0) {
    const TFloat ratio = FOldLocation.Width() / FOldLocation.Height();
    const bool sideH = FDragState == dsSizeL || FDragState == dsSizeR;
    const bool sideV = FDragState == dsSizeT || FDragState == dsSizeB;
    if (sideH || (!sideV && ARect.Width() / std::max<TFloat>(ARect.Height(), 1) > ratio)) {
      const TFloat h = ARect.Width() / ratio;
      if (MovesTop(FDragState))
        ARect.Top = ARect.Bottom - h;
      else
        ARect.Bottom = ARect.Top + h;
    } else {
      const TFloat w = ARect.Height() * ratio;
      if (MovesLeft(FDragState))
        ARect.Left = ARect.Right - w;
      else
        ARect.Right = ARect.Left + w;
    }
  }
  return true;
}

void TRubberbandLayerEx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SetViewCursor(crDefault);
  if (IsGroup()) {
    FIsDragging = false;
    FDragState = dsNone;
    FNeedInit = true;
    UpdateChildLayer();
    FOldLocation = Location();
    EndGroupChange();
    return;
  }
  const TRBDragState state = FDragState;
  FIsDragging = false;
  // A copy: the item's handler may end the selection, which clears the frame's handlers.
  if (const auto handler = OnMouseUp) handler(this, Button, Shift, X, Y);
  FNeedInit = true;
  if (state == dsNone || state == dsMove || state == dsSizeBR) {
    UpdateChildLayer();
    FOldLocation = Location();
  }
  EndItemChange();
}

void TRubberbandLayerEx::EndItemChange() {
  if (T2DDrawObjectItem* changed = std::exchange(FChangeItem, nullptr)) {
    if (auto* owner = dynamic_cast<TSketraLayer*>(changed->Host())) owner->EndItemChange(changed);
  }
}

void TRubberbandLayerEx::PaintOutline(TBitmap32& ABuffer) const {
  const T2DDrawObjectItem* child = FChildLayer;
  const TFloatRect r = child->ViewRect();
  const QPolygonF outline{QPointF(r.Left, r.Top), QPointF(r.Right, r.Top), QPointF(r.Right, r.Bottom),
                          QPointF(r.Left, r.Bottom)};
  const QPainterPath dashed =
      BuildDashedPolyline(outline, true, 2, {4, 4}, TJoinStyle::Miter, TEndStyle::Butt);
  const auto* affine = dynamic_cast<const T2DAffineItem*>(child);
  if (affine == nullptr) {
    PolygonFS(ABuffer, dashed, kFrameColor, TPolyFillMode::Winding);
    if (child->ShowGrip())
      PolygonFS(ABuffer, Circle(r.Right, r.Bottom, 5, 50), kFrameColor, TPolyFillMode::Winding);
    return;
  }
  const TAffineTransformation& turn = affine->Transformation();
  PolygonFS(ABuffer, dashed, kFrameColor, TPolyFillMode::Winding, &turn);
  if (child->ShowGrip())
    PolygonFS(ABuffer, Circle(r.Right, r.Bottom, 5, 14), kFrameColor, TPolyFillMode::Winding, &turn);
  if (FBitmap.Empty()) return;
  // Centred on the top-right corner, then turned with the item so it sits on the turned corner.
  TAffineTransformation& place = FTransformation;
  place.Clear();
  place.Translate(r.Right - FBitmap.Width() / 2.0, r.Top - FBitmap.Height() / 2.0);
  if (affine->Angle() != 0) place.Rotate(r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0, affine->Angle());
  ABuffer.DrawTransformed(FBitmap, place);
}

void TRubberbandLayerEx::PaintGroup(TBitmap32& ABuffer) const {
  auto dashed = [&](const TFloatRect& r, const TAffineTransformation* ATurn) {
    const QPolygonF outline{QPointF(r.Left, r.Top), QPointF(r.Right, r.Top), QPointF(r.Right, r.Bottom),
                            QPointF(r.Left, r.Bottom)};
    PolygonFS(ABuffer, BuildDashedPolyline(outline, true, 2, {4, 4}, TJoinStyle::Miter, TEndStyle::Butt),
              kFrameColor, TPolyFillMode::Winding, ATurn);
  };
  // Each item's own outline, and the bounds of them all without grips: a group is only moved.
  for (const T2DDrawObjectItem* item : FGroup) {
    const auto* affine = dynamic_cast<const T2DAffineItem*>(item);
    dashed(item->ViewRect(), affine != nullptr ? &affine->Transformation() : nullptr);
  }
  dashed(GetAdjustedLocation(), nullptr);
}

void TRubberbandLayerEx::Paint(TBitmap32& ABuffer) const {
  if (IsGroup()) {
    PaintGroup(ABuffer);
    return;
  }
  const T2DDrawObjectItem* child = FChildLayer;
  if (child == nullptr || !child->ShowSizeBox()) return;
  if (const auto* line = dynamic_cast<const T2DStraightItem*>(child))
    line->DrawGrip(ABuffer);
  else
    PaintOutline(ABuffer);
  if (const auto* shrink = dynamic_cast<const T2DShrinkItem*>(child))
    shrink->DrawMinButton(ABuffer);
  else if (const auto* picture = dynamic_cast<const T2DPictureItem*>(child))
    picture->DrawMinButton(ABuffer);
}

void TRubberbandLayerEx::NudgeLocation(int Key) {
  if (!Visible() || (FChildLayer == nullptr && !IsGroup())) return;
  TFloatRect r = Location();
  TFloat dx = 0, dy = 0;
  switch (Key) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      return;
  }
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  SetLocation(r);
  if (OnUserChange) OnUserChange(this);
}

void TRubberbandLayerEx::NudgeSize(int Key) {
  if (!Visible() || FChildLayer == nullptr) return;
  TFloatRect r = Location();
  switch (Key) {
    // Shrinking stops 10 pixels from the opposite edge; an item already narrower keeps its size.
    case Qt::Key_Left:
      r.Right = std::max(r.Right - 1, std::min(r.Right, r.Left + 10));
      break;
    case Qt::Key_Up:
      r.Bottom = std::max(r.Bottom - 1, std::min(r.Bottom, r.Top + 10));
      break;
    case Qt::Key_Right:
      r.Right += 1;
      break;
    case Qt::Key_Down:
      r.Bottom += 1;
      break;
    default:
      return;
  }
  if (r == Location()) return;
  SetLocation(r);
  if (OnUserChange) OnUserChange(this);
}
