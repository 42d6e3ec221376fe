#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <vector>

#include "drawing/T2DStraightItem.h"
#include "platform/layers/TPositionedLayer.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TBitmap32.h"

class T2DDrawObjectItem;
class T2DDrawPanel;

// Which handles the frame offers.
enum TRBHandleFlag : unsigned {
  rhCenter = 1,
  rhSides = 2,
  rhCorners = 4,
  rhNotTLCorner = 8,
  rhNotTRCorner = 16,
  rhNotBLCorner = 32,
  rhNotBRCorner = 64,
};
using TRBHandles = unsigned;

enum TRBOption : unsigned {
  roKeepAspectRatio = 1,  // corner and side drags keep the ratio of the rectangle at the press
  roQuantized = 2,        // moves snap left and top to multiples of Quantum unless Shift is held
};
using TRBOptions = unsigned;

// The selection frame of the draw panel: holds the one selected item (ChildLayer) and moves, sizes and
// rotates it by the mouse. Holding a group of items instead (Group), it shows their common bounds and
// moves them together; a group is never sized or turned. Its location is the child's, in picture coordinates;
// changing it moves the child. It also decides what the mouse is over (move, stretch, rotate, an item's own
// buttons) and paints the dashed outline, the grip and the rotation handle.
class TRubberbandLayerEx : public TPositionedLayer {
 public:
  TRubberbandLayerEx(TLayerCollection* ALayerCollection, T2DDrawPanel* ADrawPanel);
  ~TRubberbandLayerEx() override;

  T2DDrawObjectItem* ChildLayer() const { return FChildLayer; }
  // Attaching takes the child's location; null lets go.
  void SetChildLayer(T2DDrawObjectItem* AChild);
  // Takes the child's location again (after the child moved itself).
  void UpdateChildLayer();
  // Holds the items as a group (lets go of a child first); an empty list lets go of the group.
  void SetGroup(std::vector<T2DDrawObjectItem*> AItems);
  const std::vector<T2DDrawObjectItem*>& Group() const { return FGroup; }
  bool IsGroup() const { return !FGroup.empty(); }
  // What an item covers in picture coordinates, turned with it: the part of a group's bounds it makes.
  static TFloatRect ItemBounds(const T2DDrawObjectItem& AItem);

  int HandleSize = 3;
  TRBHandles Handles = rhCenter | rhSides | rhCorners;
  TRBOptions Options = 0;
  int Quantum = 8;
  TFloat MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // a maximum below the minimum: none
  // Raised after a drag changed the location.
  std::function<void(TRubberbandLayerEx* Sender)> OnUserChange;
  // May change the rectangle a size drag proposes.
  std::function<void(TRubberbandLayerEx* Sender, const TFloatRect& AOldLocation, TFloatRect& ANewLocation,
                     TRBDragState ADragState, TShiftState AShift)>
      OnResizing;

  TRBDragState DragState() const { return FDragState; }
  bool IsDragging() const { return FIsDragging; }
  const TFloatRect& OldLocation() const { return FOldLocation; }
  const TBitmap32& SpinBitmap() const { return FBitmap; }

  // What a press at the view point would do; shows an item's button hint on the panel.
  TRBDragState GetDragState(int X, int Y);
  // A press at the view point that drags the bottom-right corner, for an item being drawn.
  void BeginSizeDrag(int X, int Y);
  // Arrow keys (Qt::Key_Left, Key_Up, Key_Right, Key_Down): move the framed item, or size it from its
  // right and bottom edges, by one picture pixel; a change made is the user's (OnUserChange).
  void NudgeLocation(int Key);
  void NudgeSize(int Key);

  bool HitTest(int X, int Y) const override;
  void Paint(TBitmap32& ABuffer) const override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void DoSetLocation(const TFloatRect& ANewLocation) override;

 private:
  void EndItemChange();
  // The group's press and release: the states of its items before the drag, recorded as one step.
  void BeginGroupChange();
  void EndGroupChange();
  void PaintGroup(TBitmap32& ABuffer) const;
  QPointF ToPicture(const QPointF& AView) const;
  void SetViewCursor(int ACursor);
  // The next rectangle of a drag step, or false when the step changes no rectangle.
  bool DragRect(TShiftState Shift, int X, int Y, TFloatRect& ARect);
  void RotateChild(TShiftState Shift, const QPointF& AMouse);
  TFloatRect AffineCornerRect(TShiftState Shift, QPointF AMouse) const;
  TFloatRect EdgeRect(TShiftState Shift, const QPointF& AMouse) const;
  void PaintOutline(TBitmap32& ABuffer) const;

  int FTestX = 0, FTestY = 0;
  // Places the rotation-handle picture; rebuilt on every paint.
  mutable TAffineTransformation FTransformation;
  T2DDrawPanel* FDrawPanel = nullptr;
  TBitmap32 FBitmap;
  // The child's rotated top-left corner in picture coordinates, fixed while a corner drag lasts. Kept
  // in floating point so that repeated drags do not creep.
  QPointF FTopLeft;
  bool FNeedInit = true;

  T2DDrawObjectItem* FChildLayer = nullptr;
  std::vector<T2DDrawObjectItem*> FGroup;
  // Each group item's state at the press, while a press of the group lasts.
  std::vector<std::pair<T2DDrawObjectItem*, QString>> FGroupJson;
  std::vector<TFloatRect> FGroupBefore;
  // The item a press began changing, until its release: its sheet records the change as one step.
  T2DDrawObjectItem* FChangeItem = nullptr;
  TRBDragState FDragState = dsNone;
  bool FIsDragging = false;
  TFloatRect FOldLocation;
  QPointF FMouseShift;
  // Set while the frame copies the child's location, which must not be written back to the child.
  bool FTakingChildLocation = false;
};
