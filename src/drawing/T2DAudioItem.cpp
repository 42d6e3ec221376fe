#include "drawing/T2DAudioItem.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "drawing/MinModeGeometry.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/TItemPopupMenu.h"
#include "drawing/TMediaFileCache.h"
#include "platform/core/PrivateFiles.h"
#include "platform/layers/TLayerCollection.h"
#include "voice/TFastVoice.h"
#include "voice/VoiceData.h"

namespace {

constexpr float kWidth = 86;
constexpr float kHeight = 34;
constexpr quint32 kRecordBlinkMs = 500;
constexpr quint32 kPlayBlinkMs = 300;

// Milliseconds of a monotonic clock, 32 bits, wrapping; differences stay right across the wrap.
quint32 TickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

[[noreturn]] void RaiseAudioError(const QString& AFileName) {
  throw std::runtime_error((QStringLiteral("加载音频失败:\r\n") + AFileName).toStdString());
}

}  // namespace

T2DAudioItem::T2DAudioItem(TLayerCollection* ALayerCollection) : T2DShrinkItem(ALayerCollection) {}

T2DAudioItem::~T2DAudioItem() {
  // The engine must not go on feeding or playing a freed note.
  StopPlaying();
}

const TClassInfo& T2DAudioItem::StaticClassInfo() {
  using C = T2DAudioItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DShrinkItem>({
      MapProperty("FileName", &C::FileName, &C::SetFileName),
  });
  return info;
}

void T2DAudioItem::SetFileName(QString AValue) {
  FFileName = std::move(AValue);
  if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) return;
  // Notes of one sheet that name the same file share its bytes.
  const std::optional<QByteArray> data = TMediaFileCache::Bytes(FFileName);
  if (!data) RaiseAudioError(FFileName);
  SetStream(*data);
}

void T2DAudioItem::SetStream(const QByteArray& AData) {
  FStream = AData;
  FCurSize = 0;
  RequestRepaint();
}

void T2DAudioItem::SetPicture(QString& AField, const QString& AValue, TBitmap32& APicture) {
  if (AValue == AField) return;
  AField = AValue;
  if (sketra::drawing::LoadItemIcon(ClassName(), AValue, APicture)) RequestRepaint();
}

void T2DAudioItem::SetPlayFile(const QString& AValue) {
  SetPicture(FPlayFile, AValue, FPlayPicture);
}
void T2DAudioItem::SetStopFile(const QString& AValue) {
  SetPicture(FStopFile, AValue, FStopPicture);
}
void T2DAudioItem::SetRecFile(const QString& AValue) {
  SetPicture(FRecFile, AValue, FRecPicture);
}
void T2DAudioItem::SetDeleteFile(const QString& AValue) {
  SetPicture(FDeleteFile, AValue, FDeletePicture);
}
void T2DAudioItem::SetBackFile(const QString& AValue) {
  SetPicture(FBackFile, AValue, FBackPicture);
}

void T2DAudioItem::UpdateState() {
  T2DShrinkItem::UpdateState();
  // A note loaded collapsed got its location before it had an icon: give it the icon's size now.
  if (IsMinMode()) SetLocation(Location());
}

// ---- geometry ----------------------------------------------------------------------------------

void T2DAudioItem::DoSetLocation(const TFloatRect& ANewLocation) {
  // Only the top-left counts: the widget keeps its own size.
  const float w = IsMinMode() ? static_cast<float>(MinPicture().Width()) : kWidth;
  const float h = IsMinMode() ? static_cast<float>(MinPicture().Height()) : kHeight;
  T2DShrinkItem::DoSetLocation(
      {ANewLocation.Left, ANewLocation.Top, ANewLocation.Left + w, ANewLocation.Top + h});
}

TFloatRect T2DAudioItem::GetAdjustedLocation() const {
  const TFloatRect loc = Location();
  if (!Scaled() || LayerCollection() == nullptr) return loc;
  // Only the corner follows zoom and scroll; the size stays in screen pixels.
  const TFloatRect mapped = LayerCollection()->BitmapToView(loc);
  return {mapped.Left, mapped.Top, mapped.Left + loc.Width(), mapped.Top + loc.Height()};
}

bool T2DAudioItem::HitTest(int X, int Y) const {
  if (IsMinMode()) return T2DShrinkItem::HitTest(X, Y);
  // No resize grip: the rectangle and the collapse button.
  const TFloatRect r = ViewRect();
  if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return true;
  const int w = MinPicture().Width(), h = MinPicture().Height();
  return X >= r.Left - w && X < r.Left && Y >= r.Top - h / 2.0 && Y < r.Top + h / 2.0;
}

TRect T2DAudioItem::ButtonRect() const {
  const TFloatRect r = ViewRect();
  const double left = r.Left + 10;
  const double top = r.Top + ((r.Bottom - r.Top) - FPlayPicture.Height()) / 2.0;
  // The comparisons are made on the unrounded edges; whole pixels hold the same points.
  return {static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top)),
          static_cast<int>(std::ceil(left + FPlayPicture.Width())),
          static_cast<int>(std::ceil(top + FPlayPicture.Height()))};
}

// ---- state texts -------------------------------------------------------------------------------

QString T2DAudioItem::ButtonHint() const {
  if (FStart) return QStringLiteral("停止");
  return FStream.isEmpty() ? QStringLiteral("录制") : QStringLiteral("播放");
}

QString T2DAudioItem::CounterText() const {
  using namespace sketra::voice;
  const qsizetype second = FStream.size() / kBytesPerShownSecond;
  const qsizetype first =
      !FIsRecord && !FStream.isEmpty() ? FCurSize / kBytesPerShownSecond : kMaxShownSeconds;
  return QStringLiteral("%1/%2").arg(first).arg(second);
}

const TBitmap32& T2DAudioItem::ButtonPicture() const {
  if (FStart) return FStopPicture;
  return FStream.isEmpty() ? FRecPicture : FPlayPicture;
}

// ---- drawing -----------------------------------------------------------------------------------

void T2DAudioItem::DrawExpanded(TBitmap32& ABuffer) const {
  const TFloatRect r = ViewRect();
  if (!FBackPicture.Empty()) ABuffer.Draw(RoundEven(r.Left), RoundEven(r.Top), FBackPicture);
  const TBitmap32& button = ButtonPicture();
  const double l1 = r.Left + 10;
  const double t1 = r.Top + ((r.Bottom - r.Top) - button.Height()) / 2.0;
  if (!button.Empty()) ABuffer.Draw(RoundEven(l1), RoundEven(t1), button);
  if (FState) {
    const int x = RoundEven(l1), y = RoundEven(t1);
    ABuffer.FillRectTS({x + 5, y + 5, x + 10, y + 10}, 0xFF90EE90u);
  }
  const QString family = QStringLiteral("微软雅黑");
  QFont font(family);
  font.setPixelSize(12);  // 9 points at 96 dots per inch, as the text output measures it
  const int h = QFontMetrics(font).height();
  const double l2 = l1 + button.Width() + 16;
  const double t2 = t1 + (button.Height() - 5) / 2.0;
  const int x = RoundEven(l2), y = RoundEven(t2 - h / 3.0);
  ABuffer.TextOut({x, y, x + 200, y + 2 * h}, CounterText(), family, 9, 0xFFFFFFFFu, 0);
}

void T2DAudioItem::DoPaint(TBitmap32& ABuffer) const {
  if (!InReaderView()) {
    T2DShrinkItem::DoPaint(ABuffer);
    return;
  }
  const TFloatRect r = ViewRect();
  const int x = RoundEven(r.Left), y = RoundEven(r.Top);
  const TBitmap32& icon = MinPicture();
  if (!icon.Empty()) ABuffer.Draw(x, y, icon);
  // The length on a light box beside the icon, so that it reads over any picture.
  const QString family = QStringLiteral("微软雅黑");
  const QString length = QStringLiteral("%1秒").arg(FStream.size() / sketra::voice::kBytesPerShownSecond);
  QFont font(family);
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const int h = std::max(metrics.height(), icon.Height());
  const int left = x + icon.Width() + 2;
  const TRect box{left, y, left + metrics.horizontalAdvance(length) + 6, y + h};
  ABuffer.FillRectTS(box, 0xE0FFFFFFu);
  ABuffer.FrameRectS(box, 0xFF606060u);
  ABuffer.TextOut({box.Left + 3, box.Top, box.Right, box.Bottom}, length, family, 9, 0xFF202020u,
                  static_cast<int>(TTextFlag::VCenter));
}

// ---- mouse and menu ----------------------------------------------------------------------------

bool T2DAudioItem::CanClickEvent(int X, int Y, QString& AHint) {
  if (T2DShrinkItem::CanClickEvent(X, Y, AHint)) return true;
  if (IsMinMode() || !ButtonRect().Contains(X, Y)) return false;
  AHint = ButtonHint();
  return true;
}

void T2DAudioItem::BeforePopup() {
  if (PopupMenu != nullptr && PopupMenu->Count() > 1) PopupMenu->SetCaption(1, ButtonHint());
}

void T2DAudioItem::ExecMouseClick(int X, int Y) {
  T2DShrinkItem::ExecMouseClick(X, Y);
  IsExecClick = true;
}

void T2DAudioItem::DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if ((IsMouseDown && IsClick) || IsExecClick) {
    IsExecClick = false;
    if (!IsMinMode() && ButtonRect().Contains(X, Y)) OnPlay();
  }
  T2DShrinkItem::DoMouseUp(Sender, Button, Shift, X, Y);
}

// ---- engine ------------------------------------------------------------------------------------

bool T2DAudioItem::IsActive() const {
  return FActiveContext != nullptr && FActiveContext->ActiveAudioItem() == this;
}

void T2DAudioItem::OnPlay() {
  if (IsMinMode()) return;
  // A running note stays with the context it started in; others use their host's. Without one
  // there is no engine to run on.
  T2DDrawContext* context = FActiveContext != nullptr ? FActiveContext : DrawContext();
  if (context == nullptr) return;
  // An empty note that may not be recorded into has nothing to do: it neither starts nor stops others.
  if (FStream.isEmpty() && !CanEdit && context->ActiveAudioItem() != this) return;
  TFastVoice* voice = context->VoiceEngine();
  T2DAudioItem* active = context->ActiveAudioItem();
  if (active != nullptr && active->FStart) {
    voice->ClosePlayVoice();
    voice->CloseMicroPhone();
  }
  if (active != nullptr) {
    active->FStart = false;
    active->FCurSize = 0;
    active->FState = false;
    active->FIsRecord = false;
    active->FActiveContext = nullptr;
    active->RequestRepaint();
  }
  context->SetActiveAudioItem(nullptr);
  if (active == this) return;
  context->SetActiveAudioItem(this);
  FActiveContext = context;
  FStart = true;
  FCurSize = 0;
  if (!FStream.isEmpty()) {
    voice->OPenPlayVoice();
    PlayNextChunk();
  } else {
    voice->OpenMicroPhone(DeviceID, 0);
  }
  RequestRepaint();
}

void T2DAudioItem::StopPlaying() {
  if (!IsActive()) return;
  T2DDrawContext* context = std::exchange(FActiveContext, nullptr);
  if (TFastVoice* voice = context->Voice()) {
    voice->ClosePlayVoice();
    voice->CloseMicroPhone();
  }
  context->SetActiveAudioItem(nullptr);
  FStart = false;
  FCurSize = 0;
  FState = false;
  FIsRecord = false;
  RequestRepaint();
}

void T2DAudioItem::DoSendVoice(QObject*, const char* AData, quint32 ASize) {
  if (!IsActive() || !FStart) return;
  FIsRecord = true;
  const quint32 now = TickCount();
  if (now - FLastTick > kRecordBlinkMs) {
    FState = !FState;
    FLastTick = now;
  }
  const bool full = FStream.size() >= sketra::voice::kMaxDataBytes ||
                    sketra::voice::AppendRecordedBlock(FStream, AData, ASize, FActiveContext->AmrEncoder());
  // The limit ends the recording even while the note is collapsed (where a click would not).
  if (full) StopPlaying();
  RequestRepaint();
}

void T2DAudioItem::PlayNextChunk() {
  // Only a running note has a decoder and an engine to play to.
  if (!IsActive()) return;
  const QByteArray chunk = sketra::voice::DecodeChunk(FStream, FCurSize, FActiveContext->AmrDecoder());
  TFastVoice* voice = FActiveContext->Voice();
  if (chunk.isEmpty()) {
    FCurSize = 0;
    FStart = false;
    FState = false;
    std::exchange(FActiveContext, nullptr)->SetActiveAudioItem(nullptr);
    if (voice != nullptr) voice->ClosePlayVoice();
    RequestRepaint();
    return;
  }
  if (voice != nullptr) voice->PlayVoice(chunk.constData(), chunk.size());
  RequestRepaint();
}

void T2DAudioItem::DoPlayFinished(QObject*) {
  if (!IsActive()) return;
  PlayNextChunk();
  const quint32 now = TickCount();
  if (FStart && now - FLastTick > kPlayBlinkMs) {
    FState = !FState;
    FLastTick = now;
  }
}

bool T2DAudioItem::AudioSaveToFile(const QString& AFileName) {
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(file)) return false;
  if (file.write(FStream) != FStream.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
