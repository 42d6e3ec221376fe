#pragma once

#include <QPointF>

#include "drawing/T2DDrawObjectItem.h"

enum TMoveState { msNone, msStart, msEnd };
// The selection frame's drag states.
enum TRBDragState {
  dsNone,
  dsMove,
  dsSizeL,
  dsSizeT,
  dsSizeR,
  dsSizeB,
  dsSizeTL,
  dsSizeTR,
  dsSizeBL,
  dsSizeBR
};

// A straight line along a diagonal of its location: corner flags say which corner is the start and
// which the end (1 left, 2 top, 4 right, 8 bottom), so moving and resizing reuse the rectangle
// machinery of the selection frame.
class T2DStraightItem : public T2DDrawObjectItem {
  SKETRA_MAPPED_CLASS(T2DStraightItem)

 public:
  explicit T2DStraightItem(TLayerCollection* ALayerCollection = nullptr)
      : T2DDrawObjectItem(ALayerCollection) {}

  bool Inited() const { return FInited; }
  void SetInited(bool AValue) { FInited = AValue; }
  quint32 StartPoint() const { return FStartPoint; }
  void SetStartPoint(quint32 AValue) { FStartPoint = AValue; }
  quint32 EndPoint() const { return FEndPoint; }
  void SetEndPoint(quint32 AValue) { FEndPoint = AValue; }
  TMoveState CurState() const { return FCurState; }

  // The view point of a corner: left if bit 1, else right; top if bit 2, else bottom.
  QPointF GetCornerPoint(quint32 AFlags) const;
  QPointF StartPos() const { return GetCornerPoint(FStartPoint); }
  QPointF EndPos() const { return GetCornerPoint(FEndPoint); }
  // The handle under (X, Y), the end tested first; also sets CurState.
  TRBDragState GetDragState(int X, int Y);
  void DrawGrip(TBitmap32& ABuffer) const;

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;

 protected:
  void DoSetLocation(const TFloatRect& ANewLocation) override;

 private:
  bool FInited = false;
  quint32 FStartPoint = 0;
  quint32 FEndPoint = 0;
  TMoveState FCurState = msNone;
};
