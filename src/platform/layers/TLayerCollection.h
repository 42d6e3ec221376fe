#pragma once

#include <QPointF>
#include <functional>
#include <vector>

#include "platform/layers/LayerInput.h"
#include "platform/raster/TFloatRect.h"

class TBitmap32;
class TCustomLayer;

// How bitmap coordinates appear in the view: view = bitmap * scale + offset, the offset holding the
// scroll position and the centring of a picture smaller than the view.
struct TViewMapping {
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double OffsetX = 0.0;
  double OffsetY = 0.0;
};

// The ordered layers of an image view (first = bottom), the bitmap-to-view mapping, painting into a
// view image and mouse delivery to the topmost layer that takes the point.
class TLayerCollection {
 public:
  TLayerCollection() = default;
  ~TLayerCollection();
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TCustomLayer* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  int IndexOf(const TCustomLayer* ALayer) const;

  // The mapping of a view AViewWidth x AViewHeight showing a ABitmapWidth x ABitmapHeight picture at
  // AScale, scrolled by (AScrollX, AScrollY) view pixels; a picture smaller than the view is centred.
  void SetViewport(int AViewWidth, int AViewHeight, int ABitmapWidth, int ABitmapHeight, double AScale,
                   double AScrollX = 0, double AScrollY = 0);
  void SetMapping(const TViewMapping& AMapping);
  const TViewMapping& Mapping() const { return FMapping; }
  QPointF BitmapToView(const QPointF& p) const;
  QPointF ViewToBitmap(const QPointF& p) const;
  TFloatRect BitmapToView(const TFloatRect& r) const;

  // Every visible layer, bottom first.
  void Paint(TBitmap32& ABuffer) const;

  // The topmost visible layer that takes the point, or none.
  TCustomLayer* FindLayerAtPos(int X, int Y) const;
  // Asked of a layer that takes a point: false keeps the mouse from it, as if it took no point
  // (none set: every layer may take the mouse).
  std::function<bool(const TCustomLayer* ALayer)> TakesMouse;
  // A press captures the layer it reaches: moves and the release go to it until the release. Moves of
  // a press that reached no layer go to none (unless a listener is handed the mouse).
  TCustomLayer* MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  TCustomLayer* MouseMove(TShiftState Shift, int X, int Y);
  TCustomLayer* MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  TCustomLayer* DblClick(int X, int Y);
  TCustomLayer* MouseListener() const { return FMouseListener; }
  // Ends a capture: the next mouse event goes to whatever layer is under the mouse.
  void ReleaseMouseCapture();
  // Hands the mouse to a layer (or takes it back with null) as a press would. A capture given while no
  // button is down yields to the layer under the next press when the listener does not take that point.
  void SetMouseListener(TCustomLayer* ALayer) { FMouseListener = ALayer; }

  // Raised when a layer asks for a repaint: first naming the layer, then without.
  std::function<void(TCustomLayer* ALayer)> OnLayerChange;
  std::function<void()> OnChange;
  // Raised when a layer leaves the collection (moved elsewhere or being freed).
  std::function<void(TCustomLayer* ALayer)> OnLayerRemove;

 private:
  friend class TCustomLayer;
  void Insert(TCustomLayer* ALayer);
  void Remove(TCustomLayer* ALayer);
  void Move(TCustomLayer* ALayer, int ANewIndex);

  std::vector<TCustomLayer*> FItems;
  TViewMapping FMapping;
  TCustomLayer* FMouseListener = nullptr;
  unsigned FButtonsDown = 0;
  unsigned FViewButtonsDown = 0;  // buttons pressed where no layer took the press
};
