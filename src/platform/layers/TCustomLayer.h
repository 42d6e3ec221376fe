#pragma once

#include <QRect>

#include "platform/layers/LayerInput.h"
#include "platform/raster/TColor32.h"

class TBitmap32;
class TLayerCollection;

// One layer of a layer collection. The collection refers to its layers without owning them: whoever
// created a layer frees it, and a freed layer leaves its collection.
class TCustomLayer {
 public:
  explicit TCustomLayer(TLayerCollection* ALayerCollection = nullptr);
  virtual ~TCustomLayer();
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;

  TLayerCollection* LayerCollection() const { return FLayerCollection; }
  void SetLayerCollection(TLayerCollection* ACollection);
  int Index() const;
  void BringToFront();
  void SendToBack();
  // Puts the layer at a stack position (0 = bottom); positions past the top mean the top.
  void SetIndex(int AIndex);

  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);

  // View coordinates. A layer that takes no point is skipped by the mouse.
  virtual bool HitTest(int X, int Y) const;
  // Draws into the view image (view coordinates).
  virtual void Paint(TBitmap32& ABuffer) const;
  // True when Paint does nothing but blend AColor (not premultiplied) over the part of AArea (view
  // coordinates under the collection's mapping; may be empty) that lies on the image: a view may then
  // lay several such layers at once.
  virtual bool SolidFill(QRect& AArea, TColor32& AColor) const;
  // True when Paint draws from nothing but the layer's own state under the collection's mapping: a
  // view may then keep what it drew until the layer reports a change.
  virtual bool PaintsOwnState() const { return false; }
  // Asks the collection's owner to repaint.
  void Changed();

  TLayerMouseEvent OnMouseDown;
  TLayerMouseMoveEvent OnMouseMove;
  TLayerMouseEvent OnMouseUp;
  TNotifyEvent OnDblClick;

  // Delivery from the collection; the default calls the events above.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DblClick();

 private:
  friend class TLayerCollection;
  TLayerCollection* FLayerCollection = nullptr;
  bool FVisible = true;
};
