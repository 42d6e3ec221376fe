#include "canvas/TItemPlacement.h"

#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "canvas/TItemPlacementHostIntf.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DPictureItem.h"
#include "platform/audio/AudioDevices.h"
#include "platform/core/PrivateFiles.h"
#include "sheets/SheetItemSkin.h"
#include "sheets/TSketraLayer.h"

namespace {
// Names the clipboard pictures of this run; shared by every panel.
int TmpPictureCounter = 0;
// A new text note's size in picture pixels.
constexpr TFloat kNoteWidth = 180;
constexpr TFloat kNoteHeight = 80;
}  // namespace

TItemPlacement::TItemPlacement(TItemPlacementHostIntf& AHost, const TViewGeometry& AGeometry)
    : FHost(AHost), FGeometry(AGeometry) {}

T2DDrawObjectItem* TItemPlacement::PlacePicture(TSketraLayer* ASheet, const QString& AFileName) {
  // Decode first, so an unreadable file leaves no empty item (or undo step) behind.
  T2DPictureItem probe;
  FPictureUnreadable = false;
  try {
    probe.SetFileName(AFileName);
  } catch (const std::exception& e) {
    qWarning().noquote() << e.what();
    FPictureUnreadable = true;
    return nullptr;
  }
  if (probe.DefaultWidth() <= 0 || probe.DefaultHeight() <= 0) {
    qWarning().noquote() << "picture file not found:" << AFileName;
    FPictureUnreadable = true;
    return nullptr;
  }
  auto* picture = static_cast<T2DPictureItem*>(ASheet->CreateDrawObject(DS_Picture));
  if (picture == nullptr) return nullptr;
  picture->SetFileName(AFileName);
  const int w = picture->DefaultWidth();
  const int h = picture->DefaultHeight();
  double x = std::nearbyint((PictureWidth() - w) / 2.0);
  double y = std::nearbyint((PictureHeight() - h) / 2.0);
  const int viewW = ViewWidth();
  const int viewH = ViewHeight();
  if (viewW < PictureWidth()) x = x - (PictureWidth() - viewW) / 2.0 + ScrollX();
  if (viewH < PictureHeight()) y = y - (PictureHeight() - viewH) / 2.0 + ScrollY();
  const int rw = std::min(viewW - 10, w);
  const int rh = std::min(viewH - 10, h);
  if (FDropPoint) {
    // Where it was dropped, but inside the picture as far as it fits.
    x = std::clamp(std::nearbyint(FDropPoint->x()), 0.0, std::max(0.0, double(PictureWidth() - rw)));
    y = std::clamp(std::nearbyint(FDropPoint->y()), 0.0, std::max(0.0, double(PictureHeight() - rh)));
  }
  TFloatRect r{static_cast<TFloat>(x), static_cast<TFloat>(y), static_cast<TFloat>(x + rw),
               static_cast<TFloat>(y + rh)};
  if (!FDropPoint) AdjustPastePosition(r, FObjectOffset);
  picture->SetLocation(r);
  // The picture's own size, not the bitmap's: a PNG's transparent margin belongs to the drawing.
  picture->SetWidth(static_cast<float>(picture->Picture()->Width()));
  picture->SetHeight(static_cast<float>(picture->Picture()->Height()));
  sketra::sheets::DressPictureItem(*picture);
  try {
    picture->UpdateState();
  } catch (const std::exception& e) {
    qWarning().noquote() << e.what();
  }
  return picture;
}

T2DDrawObjectItem* TItemPlacement::MakeNote(TSketraLayer* ASheet, T2DControlStyte AControlStyte, int X,
                                            int Y) {
  const T2DDrawStyte kind = AControlStyte == CS_Text            ? DS_Text
                            : AControlStyte == CS_ColorText     ? DS_ColorText
                            : AControlStyte == CS_TextRoundRect ? DS_TextRoundRect
                                                                : DS_TextEllipse;
  T2DDrawObjectItem* item = ASheet->CreateDrawObject(kind);
  if (item == nullptr) return nullptr;
  const QPointF p = ControlToBitmap(X, Y);
  const auto x = static_cast<TFloat>(p.x());
  const auto y = static_cast<TFloat>(p.y());
  item->SetLocation(TFloatRect{x, y, x + kNoteWidth, y + kNoteHeight});
  item->SetPenColor(PenColorToColorText(ASheet->PenStyte()->PenColor()));
  // With its collapse button from the start, as when it is loaded.
  try {
    ASheet->DressItem(item);
  } catch (const std::exception& e) {
    qWarning().noquote() << e.what();
  }
  return item;
}

TFrameType TItemPlacement::TailForDrag(int ADX, int ADY) {
  // A wobble of the hand is no direction.
  constexpr int kSlack = 3;
  const bool left = ADX < -kSlack;
  const bool up = ADY < -kSlack;
  if (up) return left ? FTRightBottom : FTLeftBottom;
  return left ? FTRightTop : FTLeftTop;
}

T2DDrawObjectItem* TItemPlacement::PlaceCallout(T2DControlStyte AControlStyte, int APressX, int APressY,
                                                int AReleaseX, int AReleaseY) {
  if (AControlStyte != CS_TextRoundRect && AControlStyte != CS_TextEllipse) return nullptr;
  TSketraLayer* sheet = FHost.PlacementSheet();
  if (sheet == nullptr || !sheet->CanEdit()) return nullptr;
  auto* callout = dynamic_cast<T2DTextFrameBaseItem*>(MakeNote(sheet, AControlStyte, APressX, APressY));
  if (callout == nullptr) return nullptr;
  callout->SetFrameType(TailForDrag(AReleaseX - APressX, AReleaseY - APressY));
  // The box as the view will show it, first at the origin: where its tail's tip falls decides where
  // the box goes, so that the tip points at the press.
  const auto s = static_cast<TFloat>(FGeometry.Scale());
  const QPoint tip = callout->TailTip(TFloatRect{0, 0, kNoteWidth * s, kNoteHeight * s});
  const QPointF p = ControlToBitmap(APressX - tip.x(), APressY - tip.y());
  const auto x = static_cast<TFloat>(p.x());
  const auto y = static_cast<TFloat>(p.y());
  callout->SetLocation(TFloatRect{x, y, x + kNoteWidth, y + kNoteHeight});
  FHost.ItemPlaced(*sheet, callout);
  return callout;
}

T2DDrawObjectItem* TItemPlacement::Add2DControl(T2DControlStyte AControlStyte, int X, int Y) {
  TSketraLayer* sheet = FHost.PlacementSheet();
  // As every tool: nothing is placed on a sheet the user may not change (it could never be saved).
  // A dropped file waiting for its place is used up all the same.
  if (sheet == nullptr || !sheet->CanEdit()) {
    if (AControlStyte == CS_Picture) FDropedFile.clear();
    return nullptr;
  }
  T2DDrawObjectItem* item = nullptr;
  switch (AControlStyte) {
    case CS_Text:
    case CS_ColorText:
    case CS_TextRoundRect:
    case CS_TextEllipse:
      item = MakeNote(sheet, AControlStyte, X, Y);
      if (item == nullptr) return nullptr;
      break;
    case CS_Picture: {
      QString file;
      if (!FDropedFile.isEmpty()) {
        file = FDropedFile;
        FDropedFile.clear();
      } else if (const std::optional<QString> chosen = FHost.ChoosePicture()) {
        file = *chosen;
        // The dialog ran an event loop of its own: the sheet may have gone or stopped being current.
        if (FHost.PlacementSheet() != sheet || !FHost.HoldsSheet(sheet)) return nullptr;
      }
      if (file.isEmpty()) return nullptr;
      item = PlacePicture(sheet, file);
      if (item == nullptr) return nullptr;
      break;
    }
    case CS_ClipBoardPicture: {
      const QImage image = QGuiApplication::clipboard()->image();
      if (image.isNull()) return nullptr;
      const QString file = FHost.ProjectPath() + QStringLiteral("_tmp_") +
                           QString::number(++TmpPictureCounter) + QStringLiteral(".bmp");
      QSaveFile out(file);
      if (!sketra::privatefiles::MakePrivatePath(QFileInfo(file).absolutePath()) ||
          !out.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(out) ||
          !image.save(&out, "BMP") || !out.commit()) {
        qWarning().noquote() << "clipboard picture cannot be written to" << file;
        return nullptr;
      }
      item = PlacePicture(sheet, file);
      if (item == nullptr) return nullptr;
      break;
    }
    case CS_Audio: {
      // The same check as before recording: device 0 opened with the voice format, then closed.
      if (!sketra::audio::CanOpenWaveIn(0, TWaveFormat{})) {
        FHost.PlacementNotice(QStringLiteral("未检测到音频输入设备，请检查设置！"));
        return nullptr;
      }
      auto* voice = dynamic_cast<T2DAudioItem*>(sheet->CreateDrawObject(DS_Audio));
      if (voice == nullptr) return nullptr;
      item = voice;
      const QPointF p = ControlToBitmap(X, Y);
      const auto x = static_cast<TFloat>(p.x());
      const auto y = static_cast<TFloat>(p.y());
      voice->SetLocation(TFloatRect{x, y, x + 86, y + 34});
      voice->DeviceID = FWaveInDeviceID;
      sheet->DressVoiceItem(voice);
      voice->UpdateState();
      break;
    }
    default:
      return nullptr;
  }
  FHost.ItemPlaced(*sheet, item);
  return item;
}

void TItemPlacement::DropFiles(const QStringList& AFileNames, std::optional<QPoint> AAt) {
  static const QStringList kPictureSuffixes{QStringLiteral("bmp"), QStringLiteral("jpg"),
                                            QStringLiteral("jpeg"), QStringLiteral("png"),
                                            QStringLiteral("gif")};
  // Several pictures dropped together lie one beside the other, not on top of each other.
  constexpr double kNextDrop = 30;
  std::optional<QPointF> at;
  if (AAt) at = ControlToBitmap(AAt->x(), AAt->y());
  QStringList refused;
  for (const QString& name : AFileNames) {
    if (!kPictureSuffixes.contains(QFileInfo(name).suffix().toLower())) {
      refused << QFileInfo(name).fileName();
      continue;
    }
    FDropedFile = name;
    FDropPoint = at;
    FPictureUnreadable = false;
    FHost.PictureDropped(name);
    if (Add2DControl(CS_Picture, 0, 0) != nullptr && at) *at += QPointF(kNextDrop, kNextDrop);
    if (FPictureUnreadable) refused << QFileInfo(name).fileName();
    FDropedFile.clear();
    FDropPoint.reset();
  }
  // Told last: placing a picture brings the tip about the sheet back.
  if (refused.isEmpty()) return;
  const QString kinds = QStringLiteral("只能放入 BMP、JPG、PNG 或 GIF 图片");
  if (refused.size() == 1)
    FHost.PlacementTip(QStringLiteral("「%1」不是图片，没有放入；%2").arg(refused.first(), kinds));
  else
    FHost.PlacementTip(QStringLiteral("「%1」等 %2 个文件不是图片，没有放入；%3")
                           .arg(refused.first())
                           .arg(refused.size())
                           .arg(kinds));
}
