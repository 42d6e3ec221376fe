#pragma once

#include "drawing/T2DDrawObjectItem.h"
#include "platform/raster/TBitmap32.h"

// An item that can collapse to a small icon (min mode) and back, with a collapse button beside its
// top-left corner while expanded. The icon keeps its pixel size at every zoom.
class T2DShrinkItem : public T2DDrawObjectItem {
  SKETRA_MAPPED_CLASS(T2DShrinkItem)

 public:
  explicit T2DShrinkItem(TLayerCollection* ALayerCollection = nullptr);

  bool IsMinMode() const { return FIsMinMode; }
  virtual void SetIsMinMode(bool AValue);
  float Width() const { return FWidth; }
  void SetWidth(float AValue) { FWidth = AValue; }
  float Height() const { return FHeight; }
  void SetHeight(float AValue) { FHeight = AValue; }
  QString MinPicFile, MinBtnFile;
  const TBitmap32& MinPicture() const { return FMinPicture; }

  virtual void DrawExpanded(TBitmap32& ABuffer) const = 0;
  virtual void DrawMinButton(TBitmap32& ABuffer) const;
  virtual void ExecMouseClick(int X, int Y);
  // Moves the location between the two states (bitmap units).
  void UpdateLocation();
  // Loads the icon of the current state; a missing file keeps the icon. Raises std::runtime_error
  // with "<class>加载图标失败:\r\n<file>" when the file cannot be decoded.
  void UpdateState();

  bool HitTest(int X, int Y) const override;
  void DoPaint(TBitmap32& ABuffer) const override;
  void DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool FIsMinMode = false;
  TBitmap32 FMinPicture;
  float FWidth = 0;
  float FHeight = 0;
};
