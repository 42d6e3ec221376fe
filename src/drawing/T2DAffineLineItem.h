#pragma once

#include "drawing/T2DAffineItem.h"
#include "drawing/TAffineTransformationEx.h"
#include "drawing/TLinePoint.h"

// The vector pen: a stroke recorded from its own mouse events, then moved, resized and rotated like
// any shape. Its points stay in the bitmap coordinates they were drawn at; Offset and the base size
// carry later moves and resizes.
class T2DAffineLineItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DAffineLineItem)

 public:
  explicit T2DAffineLineItem(TLayerCollection* ALayerCollection = nullptr);

  TLinePointList* PointList() const { return FPointList.get(); }
  // Writing does nothing: loading fills the list the item holds.
  void SetPointList(TLinePointList* AValue);
  float OffsetX() const { return FOffset.X; }
  void SetOffsetX(float AValue) { FOffset.X = AValue; }
  float OffsetY() const { return FOffset.Y; }
  void SetOffsetY(float AValue) { FOffset.Y = AValue; }
  qint32 BaseWidth() const { return FBaseWidth; }
  void SetBaseWidth(qint32 AValue) { FBaseWidth = AValue; }
  qint32 BaseHeight() const { return FBaseHeight; }
  void SetBaseHeight(qint32 AValue) { FBaseHeight = AValue; }
  bool Inited() const { return FInited; }

  bool GetShowSizeBox() const override { return FInited; }
  void DoPaint(TBitmap32& ABuffer) const override;
  void DoMouseMove(TCustomLayer* Sender, TShiftState Shift, int X, int Y) override;
  void DoMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdateorigValue() override;
  void FinishDraw();

 protected:
  void DoSetLocation(const TFloatRect& ANewLocation) override;

 private:
  QPointF ViewToBitmap(int X, int Y) const;

  mutable TAffineTransformationEx FDrawTransformation;
  TFloatRect FDrawRect;
  TFloatPoint FOffset;
  bool FInited = false;
  std::unique_ptr<TLinePointList> FPointList;
  qint32 FBaseWidth = 0;
  qint32 FBaseHeight = 0;
};
