#include "drawing/T2DPictureItem.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>
#include <stdexcept>

#include "drawing/MinModeGeometry.h"
#include "drawing/TMediaFileCache.h"
#include "platform/core/PrivateFiles.h"

namespace {

[[noreturn]] void RaisePictureError(const QString& AFileName) {
  throw std::runtime_error((QStringLiteral("加载图片失败:\r\n") + AFileName).toStdString());
}

}  // namespace

T2DPictureItem::T2DPictureItem(TLayerCollection* ALayerCollection)
    : T2DAffineItem(ALayerCollection), FPicture(std::make_unique<TPicture>()) {}

const TClassInfo& T2DPictureItem::StaticClassInfo() {
  using C = T2DPictureItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DAffineItem>({
      MapProperty("FileName", &C::FileName, &C::SetFileName),
      MapProperty("IsMinMode", &C::IsMinMode, &C::SetIsMinMode),
      MapProperty("Width", &C::Width, &C::SetWidth),
      MapProperty("Height", &C::Height, &C::SetHeight),
      MapProperty("Picture", &C::Picture, &C::SetPicture),
  });
  return info;
}

void T2DPictureItem::SetPicture(TPicture* AValue) {
  if (AValue != FPicture.get()) delete AValue;
}

namespace {

TDecodedPicture DecodePicture(const QString& AFileName) {
  TDecodedPicture out;
  QImageReader reader(AFileName);
  out.Format = reader.format();
  out.Image = reader.read();
  if (out.Image.isNull()) return out;
  // A PNG keeps its alpha and gets a 2-pixel transparent border, so its edge resamples smoothly.
  const bool png = out.Format == "png";
  const int m = png ? 2 : 0;
  out.Bitmap.SetSize(out.Image.width() + 2 * m, out.Image.height() + 2 * m);
  TBitmap32 src;
  src.Assign(out.Image);
  out.Bitmap.Draw(m, m, src);
  if (!png) out.Bitmap.ResetAlpha();
  return out;
}

}  // namespace

void T2DPictureItem::SetFileName(QString AValue) {
  FFileName = std::move(AValue);
  if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) return;
  // Items of one sheet that name the same file share its pixels.
  const TDecodedPicture picture = TMediaFileCache::Picture(FFileName, DecodePicture);
  if (picture.Image.isNull()) RaisePictureError(FFileName);
  FPicture->Image = picture.Image;
  FPicture->Format = picture.Format;
  FBitmap = picture.Bitmap;
  RequestRepaint();
}

void T2DPictureItem::AssignImage(const QImage& AImage) {
  if (AImage.isNull()) RaisePictureError(FFileName);
  FPicture->Image = AImage;
  FPicture->Format = "png";
  FBitmap.Assign(AImage);
  RequestRepaint();
}

void T2DPictureItem::AssignPicture() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  AssignImage(app != nullptr ? QGuiApplication::clipboard()->image() : QImage());
}

bool T2DPictureItem::SavePicToFile(const QString& AFileName) const {
  if (FPicture->Empty()) return false;
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(file)) return false;
  if (!FPicture->Image.save(&file, FPicture->Format.isEmpty() ? "png" : FPicture->Format.constData())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void T2DPictureItem::SetDefaultSize() {
  const TFloatRect loc = Location();
  SetLocation({loc.Left, loc.Top, loc.Left + FPicture->Width(), loc.Top + FPicture->Height()});
}

void T2DPictureItem::SetDefSizePicFile(const QString& AValue) {
  if (AValue == FDefSizePicFile) return;
  FDefSizePicFile = AValue;
  sketra::drawing::LoadItemIcon(ClassName(), AValue, FDefSizePicture);
}

void T2DPictureItem::SetIsMinMode(bool AValue) {
  if (AValue == FIsMinMode) return;
  FIsMinMode = AValue;
  UpdateLocation();
  UpdateState();
  RequestRepaint();
}

void T2DPictureItem::UpdateLocation() {
  SetLocation(sketra::drawing::MinModeLocation(
      Location(), FIsMinMode, static_cast<float>(FMinPicture.Width()),
      static_cast<float>(FMinPicture.Height()), ContextScale(), FWidth, FHeight));
}

void T2DPictureItem::UpdateState() {
  if (sketra::drawing::LoadItemIcon(ClassName(), FIsMinMode ? MinPicFile : MinBtnFile, FMinPicture)) {
    RequestRepaint();
  }
}

void T2DPictureItem::DrawButton(TBitmap32& ABuffer, const TBitmap32& AIcon, double AX, double AY) const {
  if (AIcon.Empty()) return;
  if (Angle() == 0) {
    ABuffer.Draw(RoundEven(AX), RoundEven(AY), AIcon);
    return;
  }
  const TFloatRect r = ViewRect();
  TAffineTransformation t;
  t.Translate(RoundEven(AX), RoundEven(AY));
  t.Rotate(r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0, Angle());
  ABuffer.DrawTransformed(AIcon, t, true);
}

void T2DPictureItem::DrawMinButton(TBitmap32& ABuffer) const {
  if (FIsMinMode) return;
  const TFloatRect r = ViewRect();
  DrawButton(ABuffer, FMinPicture, r.Left - FMinPicture.Width(), r.Top - FMinPicture.Height() / 2.0);
  if (CanEdit) {
    DrawButton(ABuffer, FDefSizePicture, r.Left - FDefSizePicture.Width() / 2.0,
               r.Bottom - FDefSizePicture.Height() / 2.0);
  }
}

void T2DPictureItem::DoPaint(TBitmap32& ABuffer) const {
  const TFloatRect r = ViewRect();
  if (FIsMinMode) {
    if (!FMinPicture.Empty()) ABuffer.Draw(RoundEven(r.Left), RoundEven(r.Top), FMinPicture);
    return;
  }
  if (!FBitmap.Empty()) {
    TAffineTransformation t;
    t.Scale(r.Width() / FBitmap.Width(), r.Height() / FBitmap.Height());
    t.Translate(-r.Width() / 2.0, -r.Height() / 2.0);
    if (Angle() != 0) t.Rotate(0, 0, Angle());
    t.Translate(r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0);
    ABuffer.DrawTransformed(FBitmap, t, true);
  }
  if (!CanEdit && !InReaderView()) DrawMinButton(ABuffer);
}

bool T2DPictureItem::OnRestoreButton(const QPoint& p) const {
  const TFloatRect r = ViewRect();
  const double dw = FDefSizePicture.Width(), dh = FDefSizePicture.Height();
  return p.x() >= r.Left - dw / 2 && p.x() < r.Left + dw / 2 && p.y() >= r.Bottom - dh / 2 &&
         p.y() < r.Bottom + dh / 2;
}

bool T2DPictureItem::HitTest(int X, int Y) const {
  const bool affine = AffineHitTest(X, Y);
  if (affine || FIsMinMode) return affine;
  const QPoint p = UnrotatedPoint(X, Y);
  const TFloatRect r = ViewRect();
  const double mw = FMinPicture.Width(), mh = FMinPicture.Height();
  if (p.x() >= r.Left - mw && p.x() < r.Left && p.y() >= r.Top - mh / 2 && p.y() < r.Top + mh / 2)
    return true;
  return OnRestoreButton(p);
}

bool T2DPictureItem::CanClickEvent(int X, int Y, QString& AHint) {
  if (!OnRestoreButton(UnrotatedPoint(X, Y))) return false;
  AHint = QStringLiteral("还原尺寸");
  return true;
}

void T2DPictureItem::ExecMouseClick(int X, int Y) {
  const TFloatRect r = ViewRect();
  const QPoint p = UnrotatedPoint(X, Y);
  bool toggle = false;
  if (FIsMinMode) {
    toggle = RoundRect(r).Contains(X, Y);
  } else {
    const int mw = FMinPicture.Width(), mh = FMinPicture.Height();
    const TRect button{RoundEven(r.Left - mw), RoundEven(r.Top - mh / 2.0), RoundEven(r.Left),
                       RoundEven(r.Top + mh / 2.0)};
    toggle = button.Contains(p.x(), p.y());
  }
  if (toggle) {
    SetIsMinMode(!FIsMinMode);
    if (OnChangeEvent) OnChangeEvent(this);
    return;
  }
  if (FIsMinMode || !CanEdit) return;
  const int dw = FDefSizePicture.Width(), dh = FDefSizePicture.Height();
  const TRect restore{RoundEven(r.Left - dw / 2.0), RoundEven(r.Bottom - dh / 2.0),
                      RoundEven(r.Left + dw / 2.0), RoundEven(r.Bottom + dh / 2.0)};
  if (restore.Contains(p.x(), p.y())) SetDefaultSize();
}

void T2DPictureItem::DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (IsMouseDown && IsClick) ExecMouseClick(X, Y);
  T2DAffineItem::DoMouseUp(Sender, Button, Shift, X, Y);
}
