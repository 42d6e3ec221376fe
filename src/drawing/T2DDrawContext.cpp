#include "drawing/T2DDrawContext.h"

#include "drawing/T2DAudioItem.h"
#include "voice/TAmrDecoder.h"
#include "voice/TAmrEncoder.h"
#include "voice/TFastVoice.h"

T2DDrawContext::T2DDrawContext() = default;

T2DDrawContext::~T2DDrawContext() {
  if (FActiveAudioItem != nullptr) FActiveAudioItem->StopPlaying();
}

TFastVoice* T2DDrawContext::VoiceEngine() {
  if (FVoice) return FVoice.get();
  FVoice = std::make_unique<TFastVoice>();
  // Routed through the active note, so a freed or stopped note is never called.
  FVoice->SetOnPlayFinished([this](QObject* Sender) {
    if (FActiveAudioItem != nullptr) FActiveAudioItem->DoPlayFinished(Sender);
  });
  FVoice->OnSendVoice = [this](QObject* Sender, const char* AData, quint32 ASize) {
    if (FActiveAudioItem != nullptr) FActiveAudioItem->DoSendVoice(Sender, AData, ASize);
  };
  return FVoice.get();
}

TAmrEncoder& T2DDrawContext::AmrEncoder() {
  if (!FAmrEncoder) FAmrEncoder = std::make_unique<TAmrEncoder>();
  return *FAmrEncoder;
}

TAmrDecoder& T2DDrawContext::AmrDecoder() {
  if (!FAmrDecoder) FAmrDecoder = std::make_unique<TAmrDecoder>();
  return *FAmrDecoder;
}
