#pragma once

#include <functional>
#include <memory>

#include "drawing/T2DAffineItem.h"
#include "drawing/TPicture.h"
#include "platform/raster/TBitmap32.h"

// A picture on a sheet, drawn stretched to its location and rotated with it; it collapses to an icon
// like the notes and offers a restore-size button on the user's own sheet.
class T2DPictureItem : public T2DAffineItem {
  SKETRA_MAPPED_CLASS(T2DPictureItem)

 public:
  explicit T2DPictureItem(TLayerCollection* ALayerCollection = nullptr);

  QString FileName() const { return FFileName; }
  // Stores the name and loads the file when it exists. Raises std::runtime_error with
  // "加载图片失败:\r\n<file>" when it cannot be decoded; the item keeps its image.
  void SetFileName(QString AValue);
  bool IsMinMode() const { return FIsMinMode; }
  virtual void SetIsMinMode(bool AValue);
  float Width() const { return FWidth; }
  void SetWidth(float AValue) { FWidth = AValue; }
  float Height() const { return FHeight; }
  void SetHeight(float AValue) { FHeight = AValue; }
  TPicture* Picture() const { return FPicture.get(); }
  // Read-only in the record: reading it changes nothing.
  void SetPicture(TPicture* AValue);
  QString DefSizePicFile() const { return FDefSizePicFile; }
  void SetDefSizePicFile(const QString& AValue);
  QString MinPicFile, MinBtnFile;
  std::function<void(T2DDrawObjectItem*)> OnEditEvent;

  int DefaultWidth() const { return FBitmap.Width(); }
  int DefaultHeight() const { return FBitmap.Height(); }
  const TBitmap32& Bitmap() const { return FBitmap; }
  const TBitmap32& MinPicture() const { return FMinPicture; }

  // The image from the clipboard (no margin); raises like SetFileName, naming the current FileName.
  void AssignPicture();
  // Takes an image as the clipboard would give it.
  void AssignImage(const QImage& AImage);
  bool SavePicToFile(const QString& AFileName) const;
  void SetDefaultSize();
  void ExecMouseClick(int X, int Y);
  void DrawMinButton(TBitmap32& ABuffer) const;
  void UpdateLocation();
  void UpdateState();

  bool HitTest(int X, int Y) const override;
  bool GetShowSizeBox() const override { return !FIsMinMode; }
  void DoPaint(TBitmap32& ABuffer) const override;
  void DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool CanClickEvent(int X, int Y, QString& AHint) override;

 private:
  void DrawButton(TBitmap32& ABuffer, const TBitmap32& AIcon, double AX, double AY) const;
  bool OnRestoreButton(const QPoint& AUnrotated) const;

  bool FIsMinMode = false;
  TBitmap32 FMinPicture;
  TBitmap32 FDefSizePicture;
  float FWidth = 0;
  float FHeight = 0;
  QString FFileName;
  std::unique_ptr<TPicture> FPicture;
  TBitmap32 FBitmap;
  QString FDefSizePicFile;
};
