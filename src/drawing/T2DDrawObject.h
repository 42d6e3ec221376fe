#pragma once

#include <QString>

#include "persistence/MappedProperty.h"
#include "persistence/TBaseObject.h"
#include "records/SketraEnums.h"

class T2DLayerBase;
class TBitmap32;

enum T2DSizeGrip { sgNone, sgStart, sgEnd };

// A drawing object with a start and an end point in view-scaled integers, kept in step with their
// zoom-independent values, and the selection, grip and focus drawing shared by its subclasses.
class T2DDrawObject : public TBaseObject {
  SKETRA_MAPPED_CLASS(T2DDrawObject)

 public:
  explicit T2DDrawObject(T2DLayerBase* AOwner = nullptr);

  qint32 UpdateTime() const { return FUpdateTime; }
  void SetUpdateTime(qint32 AValue) { FUpdateTime = AValue; }
  qint32 Thickness() const { return FThickness; }
  void SetThickness(qint32 AValue) { FThickness = AValue; }
  // While IsSaveState the getters give the zoom-independent values rounded.
  qint32 GetStartX() const;
  qint32 GetStartY() const;
  qint32 GetEndX() const;
  qint32 GetEndY() const;
  void SetStartX(qint32 AValue) { FStartX = AValue; }
  void SetStartY(qint32 AValue) { FStartY = AValue; }
  void SetEndX(qint32 AValue) { FEndX = AValue; }
  void SetEndY(qint32 AValue) { FEndY = AValue; }
  QString PenColor() const { return FPenColor; }
  void SetPenColor(QString AValue) { FPenColor = std::move(AValue); }

  float origStartX = 0, origStartY = 0, origEndX = 0, origEndY = 0;
  bool IsSaveState = false;
  T2DDrawStyte DrawStyte = DS_None;
  T2DLayerBase* Owner() const { return FOwner; }

  virtual void StartDraw(int X, int Y);
  virtual void DoDraw(int X, int Y);
  virtual void EndDraw(int X, int Y);
  virtual void MouseClick(int X, int Y);
  virtual bool MouseSelect(int X, int Y) const;
  virtual void MouseDrag(int OffsetX, int OffsetY);
  virtual T2DSizeGrip MouseInSizeGrip(int X, int Y) const;
  virtual void MouseChageSize(T2DSizeGrip ASizeGrip, int OffsetX, int OffsetY);
  virtual void SetCurPenStyte();
  virtual void DrawSizeGrip(TBitmap32& ABuffer, int X, int Y) const;
  virtual void DrawSizeGrip(TBitmap32& ABuffer) const;
  virtual void DrawFocusRect(TBitmap32& ABuffer) const;
  virtual void Paint(TBitmap32& ABuffer) const = 0;
  virtual void UpdateScale();

 protected:
  float OwnerScale() const;

 private:
  qint32 FUpdateTime = 0;
  qint32 FThickness = 1;
  qint32 FStartX = 0, FStartY = 0, FEndX = 0, FEndY = 0;
  QString FPenColor;
  T2DLayerBase* FOwner = nullptr;
};
