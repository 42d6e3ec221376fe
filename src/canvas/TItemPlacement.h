#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

#include "canvas/TViewGeometry.h"
#include "drawing/T2DTextFrameBaseItem.h"
#include "platform/raster/TFloatRect.h"
#include "records/SketraEnums.h"

class T2DDrawObjectItem;
class TItemPlacementHostIntf;
class TSketraLayer;

// Places new items on the host's current sheet: text and voice notes at a view point, pictures from
// a dropped file, the open-picture dialog or the clipboard, laid in the visible part of the view one
// offset apart. It owns what placing remembers between items (the dropped file, the offset of the
// next picture, the capture device of new voice notes); the host selects what was placed.
class TItemPlacement {
 public:
  TItemPlacement(TItemPlacementHostIntf& AHost, const TViewGeometry& AGeometry);
  TItemPlacement(const TItemPlacement&) = delete;
  TItemPlacement& operator=(const TItemPlacement&) = delete;

  // The item placed, or none. A voice note is placed only when a recording device opens; otherwise
  // the host is told "未检测到音频输入设备，请检查设置！".
  T2DDrawObjectItem* Add2DControl(T2DControlStyte AControlStyte, int X, int Y);
  // A callout (CS_TextRoundRect or CS_TextEllipse) dragged from the press to the release point (view
  // coordinates): its bubble lies on the side the drag went, its tail on the corner facing the press
  // point, with the tail's tip on that point.
  T2DDrawObjectItem* PlaceCallout(T2DControlStyte AControlStyte, int APressX, int APressY, int AReleaseX,
                                  int AReleaseY);
  // The tail corner of a drag by (ADX, ADY) view pixels: the corner that faces where the drag began.
  // A drag shorter than a few pixels each way counts as one down and to the right.
  static TFrameType TailForDrag(int ADX, int ADY);
  // Each picture file (.bmp, .jpg, .jpeg, .png, .gif) in turn becomes the dropped file and is placed:
  // with a drop point (view coordinates) the first one's top-left lies there and each next one 30
  // pixels further right and down, kept inside the picture; without one, as a chosen picture is. The
  // files that are no picture the view can read are named to the host's tip line afterwards.
  void DropFiles(const QStringList& AFileNames, std::optional<QPoint> AAt = std::nullopt);
  QString DropedFile() const { return FDropedFile; }
  // Offset of the next placed picture; scrolling resets it.
  TFloatPoint ObjectOffset() const { return FObjectOffset; }
  void SetObjectOffset(const TFloatPoint& AValue) { FObjectOffset = AValue; }
  // Capture device number given to new voice notes.
  qint32 WaveInDeviceID() const { return FWaveInDeviceID; }
  void SetWaveInDeviceID(qint32 AValue) { FWaveInDeviceID = AValue; }

 private:
  T2DDrawObjectItem* PlacePicture(TSketraLayer* ASheet, const QString& AFileName);
  // A text note of the kind, 180 x 80 with its top-left at the view point, not yet handed to the host.
  T2DDrawObjectItem* MakeNote(TSketraLayer* ASheet, T2DControlStyte AControlStyte, int X, int Y);
  // The view as placement reads it.
  int PictureWidth() const { return FGeometry.PictureWidth(); }
  int PictureHeight() const { return FGeometry.PictureHeight(); }
  int ViewWidth() const { return FGeometry.ViewWidth(); }
  int ViewHeight() const { return FGeometry.ViewHeight(); }
  double ScrollX() const { return FGeometry.ScrollX(); }
  double ScrollY() const { return FGeometry.ScrollY(); }
  QPointF ControlToBitmap(int X, int Y) const { return FGeometry.ControlToBitmap(X, Y); }
  void AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const {
    FGeometry.AdjustPastePosition(ARect, AOffset);
  }

  TItemPlacementHostIntf& FHost;
  const TViewGeometry& FGeometry;
  TFloatPoint FObjectOffset{0, 0};
  QString FDropedFile;
  // Where the dropped file's top-left goes (picture coordinates), when it was dropped at a point.
  std::optional<QPointF> FDropPoint;
  // The last picture file could not be decoded.
  bool FPictureUnreadable = false;
  qint32 FWaveInDeviceID = 0;
};
