#include "drawing/T2DDrawObjectItem.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/TItemPopupMenu.h"
#include "persistence/ObjectMapper.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/SystemText.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "platform/raster/TBitmap32.h"

T2DDrawObjectItem::T2DDrawObjectItem(TLayerCollection* ALayerCollection)
    : TPositionedLayer(ALayerCollection), FPenColor(QStringLiteral("4294901760")) {
  // The layer's own mouse-down event belongs to the draw panel; the selection frame forwards presses
  // through OnMouseDownEx.
  OnMouseMove = [this](TCustomLayer* s, TShiftState sh, int x, int y) { DoMouseMove(s, sh, x, y); };
  OnMouseDownEx = [this](TCustomLayer* s, TMouseButton b, TShiftState sh, int x, int y) {
    DoMouseDown(s, b, sh, x, y);
  };
  OnMouseUp = [this](TCustomLayer* s, TMouseButton b, TShiftState sh, int x, int y) {
    DoMouseUp(s, b, sh, x, y);
  };
  SetScaled(true);
}

T2DDrawObjectItem::~T2DDrawObjectItem() = default;

T2DDrawContext* T2DDrawObjectItem::DrawContext() const {
  return FHost != nullptr ? FHost->DrawContext() : nullptr;
}

float T2DDrawObjectItem::ContextScale() const {
  const T2DDrawContext* context = DrawContext();
  return context != nullptr ? context->Scale() : 1.0f;
}

bool T2DDrawObjectItem::InReaderView() const {
  const T2DDrawContext* context = DrawContext();
  return context != nullptr && context->ReaderView();
}

const TClassInfo& T2DDrawObjectItem::StaticClassInfo() {
  using C = T2DDrawObjectItem;
  static const TClassInfo info = TClassInfo::Define<C, TBaseObject>({
      MapProperty("Thickness", &C::Thickness, &C::SetThickness),
      MapProperty("PenColor", &C::PenColor, &C::SetPenColor),
      MapProperty("Left", &C::GetLeft, &C::SetInitLeft),
      MapProperty("Top", &C::GetTop, &C::SetInitTop),
      MapProperty("Right", &C::GetRight, &C::SetInitRight),
      MapProperty("Bottom", &C::GetBottom, &C::SetInitBottom),
  });
  return info;
}

void T2DDrawObjectItem::SetThickness(qint32 AValue) {
  FThickness = AValue;
}

void T2DDrawObjectItem::SetPenColor(QString AValue) {
  FPenColor = std::move(AValue);
}

qint32 T2DDrawObjectItem::GetLeft() const {
  return RoundEven(Location().Left);
}
qint32 T2DDrawObjectItem::GetTop() const {
  return RoundEven(Location().Top);
}
qint32 T2DDrawObjectItem::GetRight() const {
  return RoundEven(Location().Right);
}
qint32 T2DDrawObjectItem::GetBottom() const {
  return RoundEven(Location().Bottom);
}

bool T2DDrawObjectItem::HitTest(int X, int Y) const {
  const TFloatRect r = ViewRect();
  if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return true;
  return X >= r.Right - 5 && X < r.Right + 5 && Y >= r.Bottom - 5 && Y < r.Bottom + 5;
}

void T2DDrawObjectItem::Paint(TBitmap32& ABuffer) const {
  TPositionedLayer::Paint(ABuffer);
  DoPaint(ABuffer);
}

QString T2DDrawObjectItem::GetJsonString() const {
  return ObjectToJson(this);
}

void T2DDrawObjectItem::DoMouseMove(TCustomLayer*, TShiftState, int X, int Y) {
  if (IsMouseDown && (X != LastMouseX || Y != LastMouseY)) IsClick = false;
}

void T2DDrawObjectItem::DoMouseDown(TCustomLayer*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == TMouseButton::mbLeft) {
    IsMouseDown = true;
    IsClick = true;
  }
  LastMouseX = X;
  LastMouseY = Y;
}

void T2DDrawObjectItem::DoMouseUp(TCustomLayer*, TMouseButton Button, TShiftState, int X, int Y) {
  IsMouseDown = false;
  // A right-button release opens the menu whether or not a left press was held: a plain right-click
  // is how users ask for it.
  if (Button != TMouseButton::mbRight || !Visible()) return;
  if (OnPopup && !OnPopup(this)) return;
  BeforePopup();
  if (PopupMenu == nullptr) return;
  PopupMenu->SetItemTags(this);
  PopupMenu->PopupAtViewPoint(X, Y);
}

void T2DDrawObjectItem::CopyToClipBoard() const {
  try {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;
    const QString text = ClipboardText();
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
      for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    }
    auto* mime = new QMimeData();
    mime->setData(GClipboardFormat, bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
  } catch (...) {
    // Copying is a convenience: a failure leaves the clipboard as it was.
  }
}

QString T2DDrawObjectItem::ClipboardText() const {
  // Keys in the writer's order.
  QString text = QStringLiteral("{\"class\":%1,\"value\":").arg(static_cast<int>(DrawStyte));
  sketra::json::AppendEscapedString(text, GetJsonString());
  text += QLatin1Char('}');
  return text;
}

void T2DDrawObjectItem::UpdateorigValue() {
  SetLocation({static_cast<TFloat>(InitLeft), static_cast<TFloat>(InitTop), static_cast<TFloat>(InitRight),
               static_cast<TFloat>(InitBottom)});
}

bool T2DDrawObjectItem::CanClickEvent(int, int, QString&) {
  return false;
}

bool T2DDrawObjectItem::AssignFromJson(const QString& AJsonString) {
  // Blanks round the text are allowed; the reader itself wants the braces at the ends.
  const QString text = sketra::json::TrimBlanks(AJsonString).toString();
  return ReadJsonToObject(ClassName(), text, static_cast<TBaseObject&>(*this)).Ok();
}

void T2DDrawObjectItem::SaveToFile(const QString& AFileName) const {
  if (QFileInfo(AFileName).isDir()) return;
  // Written beside and renamed over the old file: the old one goes only when the new one is complete.
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(file)) return;
  const QByteArray bytes = sketra::EncodeSystemText(GetJsonString());
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return;
  }
  file.commit();
}

bool T2DDrawObjectItem::LoadFormFile(const QString& AFileName) {
  QFileInfo info(AFileName);
  if (!info.exists() || info.isDir()) return false;
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return AssignFromJson(sketra::DecodeSystemText(file.readAll()));
}
