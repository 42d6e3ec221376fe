#pragma once

#include <QPointF>
#include <array>

#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TFloatRect.h"

// One skinned scroll bar of the view, as values: the scrolled extent (the zoomed picture), the
// visible part of it, the position (view pixels) and the thumb as a percentage.
struct TViewScrollBar {
  int Range = 0;
  int PageSize = 0;
  int Position = 0;
  int Step = 30;
  double Percent = 0;
  // Shown only when the range exceeds the client size.
  bool Visible = false;
};

// Where the picture lies in the view: the picture and view sizes, the zoom (a step of ScaleTable), the
// scroll position in view pixels and the scroll bars' thumbs. Plain values: setting one changes nothing
// else, and the queries are pure functions of them, so the owner decides when to apply a clamped or
// laid-out position and what to tell whom.
class TViewGeometry {
 public:
  static constexpr std::array<double, 7> ScaleTable{0.25, 0.5, 0.75, 1.0, 2.0, 3.0, 4.0};
  // The step of ScaleTable that shows a picture at its own size.
  static constexpr int DefaultScaleIndex = 3;
  static bool IsScaleIndex(int AIndex) { return AIndex >= 0 && AIndex < static_cast<int>(ScaleTable.size()); }

  int PictureWidth() const { return FPictureWidth; }
  int PictureHeight() const { return FPictureHeight; }
  void SetPictureSize(int AWidth, int AHeight);
  int ViewWidth() const { return FViewWidth; }
  int ViewHeight() const { return FViewHeight; }
  // Negative sizes count as empty.
  void SetViewSize(int AWidth, int AHeight);
  double Scale() const { return FScale; }
  // Only a positive scale is taken.
  void SetScale(double AScale);
  int ScaleIndex() const { return FScaleIndex; }
  // An index outside ScaleTable is ignored; the scale is left to SetScale.
  void SetScaleIndex(int AIndex);
  // The next step smaller (true) or larger, or the current one at either end of the table.
  int StepScaleIndex(bool IsDown) const;
  double ScrollX() const { return FScrollX; }
  double ScrollY() const { return FScrollY; }
  // Taken as given; ClampedScroll tells where it may go.
  void SetScrollPosition(double AX, double AY);
  bool IsCenter() const { return FIsCenter; }
  void SetIsCenter(bool AValue) { FIsCenter = AValue; }

  // Moves the rectangle (picture coordinates) by the offset, restarting at the visible left or top
  // edge when the moved rectangle would pass the visible part of the view; then advances the offset by
  // 30 each way.
  void AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const;

  // The zoomed picture's size in view pixels.
  double ZoomedWidth() const { return FPictureWidth * FScale; }
  double ZoomedHeight() const { return FPictureHeight * FScale; }
  // The farthest scroll position: 0 when the zoomed picture fits the view.
  double MaxScrollX() const;
  double MaxScrollY() const;
  // The scroll position moved into [0, MaxScroll].
  QPointF ClampedScroll() const { return ScrolledBy(0, 0); }
  QPointF ScrolledBy(double ADX, double ADY) const;
  // Where a fresh layout scrolls to: the middle of the picture (IsCenter), otherwise the top-left.
  QPointF LayoutScroll() const;

  TViewScrollBar HorzScrollBar() const;
  TViewScrollBar VertScrollBar() const;
  bool HScrollVisible() const { return HorzScrollBar().Visible; }
  bool VScrollVisible() const { return VertScrollBar().Visible; }
  // Puts the thumbs' percentages where the view is scrolled (0 when a bar has no travel).
  void SyncPercents();
  // The scroll position (view pixels, whole, within the travel) for a thumb moved to a percentage.
  double PercentPosition(bool AVertical, double APercent) const;
  // The thumb as the user left it; the scroll position is the caller's.
  void SetPercent(bool AVertical, double APercent);

  // view = picture * scale + offset; a zoomed picture narrower (shorter) than the view is centred in
  // it whatever the scroll position.
  TViewMapping Mapping() const;
  // The picture rectangle in view coordinates.
  TFloatRect PictureViewRect() const;
  QPointF ControlToBitmap(int X, int Y) const;

 private:
  int FPictureWidth = 0;
  int FPictureHeight = 0;
  int FViewWidth = 0;
  int FViewHeight = 0;
  double FScale = 1.0;
  int FScaleIndex = DefaultScaleIndex;
  double FScrollX = 0;
  double FScrollY = 0;
  bool FIsCenter = true;
  double FHorzPercent = 0;
  double FVertPercent = 0;
};
