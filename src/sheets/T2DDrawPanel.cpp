#include "sheets/T2DDrawPanel.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cmath>

#include "cloud/records/TSketraConfigItem.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TTextEditorIntf.h"
#include "host/TConfigPath.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/audio/AudioDevices.h"
#include "sheets/TSheetCloudIntf.h"
#include "sheets/TSketraLayer.h"

namespace {
// Names the clipboard pictures of this run; shared by every panel.
int TmpPictureCounter = 0;
}  // namespace

T2DDrawPanel::T2DDrawPanel() {
  FLayers.OnChange = [this] { RepaintView(); };
}

T2DDrawPanel::~T2DDrawPanel() {
  FLayers.OnChange = nullptr;
  FCurDrawObject = nullptr;
  FCurPaperLayer = nullptr;
  // The sheets' layers live in FLayers: they go first.
  for (TSketraLayer* layer : FPaperLayerList) delete layer;
  FPaperLayerList.Clear();
}

void T2DDrawPanel::UpdateViewport() {
  FLayers.SetViewport(FViewWidth, FViewHeight, PictureWidth(), PictureHeight(), FScale, FScrollX, FScrollY);
}

void T2DDrawPanel::SetViewSize(int AWidth, int AHeight) {
  FViewWidth = std::max(0, AWidth);
  FViewHeight = std::max(0, AHeight);
  UpdateViewport();
}

void T2DDrawPanel::SetScale(double AScale) {
  if (!(AScale > 0)) return;
  FScale = AScale;
  CurrentScale = static_cast<float>(AScale);
  UpdateViewport();
}

void T2DDrawPanel::SetScrollPosition(double AX, double AY) {
  // Placed pictures start again from the newly visible part.
  if (AX != FScrollX || AY != FScrollY) FObjectOffset = TFloatPoint{0, 0};
  FScrollX = AX;
  FScrollY = AY;
  UpdateViewport();
}

TFloatRect T2DDrawPanel::PictureViewRect() const {
  return FLayers.BitmapToView(
      TFloatRect{0, 0, static_cast<TFloat>(PictureWidth()), static_cast<TFloat>(PictureHeight())});
}

QPointF T2DDrawPanel::ControlToBitmap(int X, int Y) const {
  return FLayers.ViewToBitmap(QPointF(X, Y));
}

bool T2DDrawPanel::LoadPicture(const QString& AFileName) {
  FIsLoadPicture = false;
  QByteArray head;
  {
    QFile file(AFileName);
    if (file.open(QIODevice::ReadOnly)) head = file.read(2);
  }
  const QString ownSuffix = QLatin1Char('.') + QFileInfo(AFileName).suffix();
  QString type;
  if (head.size() == 2) {
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    if (head == "GI")
      type = QStringLiteral(".gif");
    else if (head == "BM")
      type = QStringLiteral(".bmp");
    else if (b0 == 0x89 && b1 == 0x50)
      type = QStringLiteral(".png");
    else if (b0 == 0xFF && b1 == 0xD8)
      type = (ownSuffix.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ||
              ownSuffix.compare(QLatin1String(".jpeg"), Qt::CaseInsensitive) == 0)
                 ? ownSuffix
                 : QStringLiteral(".jpg");
  }
  if (type.isEmpty()) {
    if (OnLoadErrorEvent) OnLoadErrorEvent(AFileName);
    return false;
  }
  QString fileName = AFileName;
  if (QFileInfo(AFileName).suffix().isEmpty() || ownSuffix.compare(type, Qt::CaseInsensitive) != 0) {
    const QFileInfo info(AFileName);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString renamed = info.absolutePath() + QLatin1Char('/') + base + type;
    QFile::remove(renamed);
    if (QFile::rename(AFileName, renamed)) fileName = renamed;
  }
  if (!FPicture.LoadFromFile(fileName)) {
    if (OnLoadErrorEvent) OnLoadErrorEvent(fileName);
    return false;
  }
  UpdateViewport();
  const auto tile = std::max({PictureHeight(), FViewHeight, PictureWidth(), FViewWidth, 1});
  LineTileSize = static_cast<quint32>(tile);
  FIsLoadPicture = true;
  RepaintView();
  return true;
}

TSketraLayer* T2DDrawPanel::Create2DLayer(TColor32 AColor) {
  auto* layer = new TSketraLayer();
  layer->Config()->SetColor(QString::number(static_cast<quint32>(AColor)));
  layer->BindDrawPanel(this);
  FPaperLayerList.Add(layer);
  SetCurPaperLayer(layer);
  SetDrawStyte(DS_Handle);
  ClearSelection();
  return layer;
}

void T2DDrawPanel::Remove2DLayer(TSketraLayer* ALayer) {
  const int index = FPaperLayerList.IndexOf(ALayer);
  if (index < 0) return;
  ClearSelection();
  FPaperLayerList.Delete(index);
  if (FCurPaperLayer == ALayer) {
    FCurPaperLayer = nullptr;
    FCurDrawObject = nullptr;
  }
  if (OnRemoveLayer) OnRemoveLayer(ALayer);
  delete ALayer;
  RepaintView();
}

void T2DDrawPanel::Remove2DLayer(qint32 APaperID) {
  if (TSketraLayer* layer = GetLayer(APaperID)) Remove2DLayer(layer);
}

TSketraLayer* T2DDrawPanel::GetLayer(qint32 APaperID) const {
  for (TSketraLayer* layer : FPaperLayerList)
    if (layer->Config()->PaperID() == APaperID) return layer;
  return nullptr;
}

void T2DDrawPanel::SetCurPaperLayer(TSketraLayer* ALayer) {
  FCurPaperLayer = ALayer;
  ClearSelection();
}

int T2DDrawPanel::CurPaperIndex() const {
  return FCurPaperLayer != nullptr ? FPaperLayerList.IndexOf(FCurPaperLayer) + 1 : 0;
}

void T2DDrawPanel::SelectNextCurPaperLayer() {
  FCurPaperLayer = nullptr;
  for (int i = FPaperLayerList.Count() - 1; i >= 0; --i) {
    TSketraLayer* layer = FPaperLayerList[i];
    if (layer->Visible()) {
      SetCurPaperLayer(layer);
      layer->BringToFront();
      break;
    }
  }
}

void T2DDrawPanel::SetDrawStyte(T2DDrawStyte AValue) {
  if (!FInited || AValue == FDrawStyte) return;
  FDrawStyte = AValue;
  if (FCurPaperLayer != nullptr) FCurPaperLayer->SetDrawStyte(AValue);
  if (FCurDrawObject != nullptr) ClearSelection();
  RepaintView();
}

qint32 T2DDrawPanel::MyOstrelID() const {
  return FCloud != nullptr ? FCloud->MyOstrelID() : 0;
}

QString T2DDrawPanel::ProjectPath() const {
  return TConfigPath::Instance().ProjectPath(MyOstrelID(), FProjectID);
}

void T2DDrawPanel::ClearSelection() {
  FCurDrawObject = nullptr;
  if (FEditor != nullptr && FEditor->OwnerItem() != nullptr) {
    T2DTextItem* item = FEditor->OwnerItem();
    item->SetText(FEditor->Text());
    item->SetIsEditMode(false);
    FEditor->SetText(QString());
    FEditor->Hide();
    FEditor->SetOwnerItem(nullptr);
  }
}

void T2DDrawPanel::AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const {
  const TFloat left = ARect.Left;
  const TFloat top = ARect.Top;
  ARect.Left += AOffset.X;
  ARect.Right += AOffset.X;
  ARect.Top += AOffset.Y;
  ARect.Bottom += AOffset.Y;
  const double s = FScale;
  const double visibleW = std::min<double>(FViewWidth, PictureWidth() * s);
  if (s * ARect.Right - FScrollX > visibleW) {
    const TFloat width = ARect.Width();
    AOffset.X = static_cast<TFloat>(FScrollX / s - left);
    ARect.Left = static_cast<TFloat>(FScrollX / s);
    ARect.Right = ARect.Left + width;
  }
  const double visibleH = std::min<double>(FViewHeight, PictureHeight() * s);
  if (s * ARect.Bottom - FScrollY > visibleH) {
    const TFloat height = ARect.Height();
    AOffset.Y = static_cast<TFloat>(FScrollY / s - top);
    ARect.Top = static_cast<TFloat>(FScrollY / s);
    ARect.Bottom = ARect.Top + height;
  }
  AOffset.X += 30;
  AOffset.Y += 30;
}

void T2DDrawPanel::DoObjectChange(T2DDrawObjectItem*) {
  if (FCurPaperLayer == nullptr) return;
  FCurPaperLayer->SetModified(true);
  if (OnDrawObject) OnDrawObject(FCurPaperLayer);
}

void T2DDrawPanel::DoObjectMouseDown(TCustomLayer* Sender, TMouseButton, TShiftState, int, int) {
  if (auto* item = dynamic_cast<T2DDrawObjectItem*>(Sender)) FCurDrawObject = item;
}

bool T2DDrawPanel::DoObjectPopup(T2DDrawObjectItem*) {
  // Drawing and dragging tools keep right-clicks for themselves (pen style, eraser size).
  if (FDrawStyte == DS_Handle || FDrawStyte == DS_Pen || FDrawStyte == DS_Eraser) {
    FLayers.ReleaseMouseCapture();
    return false;
  }
  return true;
}

void T2DDrawPanel::BeginSizeObject(int, int) {}

void T2DDrawPanel::UpdateSelectionFrame() {
  RepaintView();
}

void T2DDrawPanel::RepaintView() {
  ++FRepaintCount;
  if (OnRepaint) OnRepaint();
}

T2DDrawObjectItem* T2DDrawPanel::PlacePicture(TSketraLayer* ASheet, const QString& AFileName) {
  // Decode first, so an unreadable file leaves no empty item (or undo step) behind.
  T2DPictureItem probe;
  try {
    probe.SetFileName(AFileName);
  } catch (const std::exception& e) {
    qWarning().noquote() << e.what();
    return nullptr;
  }
  if (probe.DefaultWidth() <= 0 || probe.DefaultHeight() <= 0) {
    qWarning().noquote() << "picture file not found:" << AFileName;
    return nullptr;
  }
  auto* picture = static_cast<T2DPictureItem*>(ASheet->CreateDrawObject(DS_Picture));
  if (picture == nullptr) return nullptr;
  picture->SetFileName(AFileName);
  const int w = picture->DefaultWidth();
  const int h = picture->DefaultHeight();
  double x = std::nearbyint((PictureWidth() - w) / 2.0);
  double y = std::nearbyint((PictureHeight() - h) / 2.0);
  if (FViewWidth < PictureWidth()) x = x - (PictureWidth() - FViewWidth) / 2.0 + FScrollX;
  if (FViewHeight < PictureHeight()) y = y - (PictureHeight() - FViewHeight) / 2.0 + FScrollY;
  TFloatRect r{static_cast<TFloat>(x), static_cast<TFloat>(y),
               static_cast<TFloat>(x + std::min(FViewWidth - 10, w)),
               static_cast<TFloat>(y + std::min(FViewHeight - 10, h))};
  AdjustPastePosition(r, FObjectOffset);
  picture->SetLocation(r);
  picture->SetWidth(static_cast<float>(w));
  picture->SetHeight(static_cast<float>(h));
  const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
  picture->MinPicFile = skin + QStringLiteral("Pic-Icon.png");
  picture->MinBtnFile = skin + QStringLiteral("Pic-Icon.png");
  picture->SetDefSizePicFile(skin + QStringLiteral("DefSize-Icon.png"));
  try {
    picture->UpdateState();
  } catch (const std::exception& e) {
    qWarning().noquote() << e.what();
  }
  return picture;
}

T2DDrawObjectItem* T2DDrawPanel::Add2DControl(T2DControlStyte AControlStyte, int X, int Y) {
  TSketraLayer* sheet = FCurPaperLayer;
  if (sheet == nullptr) return nullptr;
  T2DDrawObjectItem* item = nullptr;
  switch (AControlStyte) {
    case CS_Text:
    case CS_ColorText:
    case CS_TextRoundRect:
    case CS_TextEllipse: {
      const T2DDrawStyte kind = AControlStyte == CS_Text            ? DS_Text
                                : AControlStyte == CS_ColorText     ? DS_ColorText
                                : AControlStyte == CS_TextRoundRect ? DS_TextRoundRect
                                                                    : DS_TextEllipse;
      item = sheet->CreateDrawObject(kind);
      if (item == nullptr) return nullptr;
      const QPointF p = ControlToBitmap(X, Y);
      const auto x = static_cast<TFloat>(p.x());
      const auto y = static_cast<TFloat>(p.y());
      item->SetLocation(TFloatRect{x, y, x + 180, y + 80});
      item->SetPenColor(PenColorToColorText(sheet->PenStyte()->PenColor()));
      if (auto* text = dynamic_cast<T2DTextItem*>(item)) {
        const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
        text->SetEditor(FEditor);
        text->MinPicFile = skin + QStringLiteral("Font-Icon.png");
        text->MinBtnFile = skin + QStringLiteral("Font-Icon.png");
      }
      break;
    }
    case CS_Picture: {
      QString file;
      if (!FDropedFile.isEmpty()) {
        file = FDropedFile;
        FDropedFile.clear();
      } else if (OnChoosePicture) {
        file = OnChoosePicture();
      }
      if (file.isEmpty()) return nullptr;
      item = PlacePicture(sheet, file);
      if (item == nullptr) return nullptr;
      break;
    }
    case CS_ClipBoardPicture: {
      const QImage image = QGuiApplication::clipboard()->image();
      if (image.isNull()) return nullptr;
      const QString file = ProjectPath() + QStringLiteral("_tmp_") + QString::number(++TmpPictureCounter) +
                           QStringLiteral(".bmp");
      if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !image.save(file, "BMP")) {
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
        if (OnHint) OnHint(QStringLiteral("未检测到音频输入设备，请检查设置！"));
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
  FCurDrawObject = item;
  sheet->SetModified(true);
  if (FDrawStyte != DS_Handle && FDrawStyte != DS_Pen && FDrawStyte != DS_Eraser) FDrawStyte = DS_Move;
  if (OnDrawObject) OnDrawObject(sheet);
  RepaintView();
  return item;
}

void T2DDrawPanel::DropFiles(const QStringList& AFileNames) {
  static const QStringList kPictureSuffixes{QStringLiteral("bmp"), QStringLiteral("jpg"),
                                            QStringLiteral("jpeg"), QStringLiteral("png"),
                                            QStringLiteral("gif")};
  for (const QString& name : AFileNames) {
    if (!kPictureSuffixes.contains(QFileInfo(name).suffix().toLower())) continue;
    FDropedFile = name;
    if (OnDropFile) OnDropFile(name);
    Add2DControl(CS_Picture, 0, 0);
    FDropedFile.clear();
  }
}
