#include "voice/TFastVoice.h"

#include <QDebug>
#include <exception>

TFastVoice::TFastVoice(QObject* AOwner) : QObject(AOwner), FWaveIn(this), FWaveOut(this) {
  FWaveIn.OnData = [this](const char* AData, quint32 ASize) {
    if (OnSendVoice) OnSendVoice(this, AData, ASize);
  };
}

TFastVoice::~TFastVoice() {
  FWaveIn.OnData = nullptr;
  FWaveOut.OnPlayFinished = nullptr;
  FWaveIn.Close();
  FWaveOut.Close();
}

void TFastVoice::OpenMicroPhone(int ADeviceID, quint32 ABufSize) {
  try {
    if (ABufSize != 0) FWaveIn.SetBufferSize(ABufSize);
    FWaveIn.Open(&FWaveFormat, ADeviceID);
  } catch (const std::exception& e) {
    qWarning() << "capture device" << ADeviceID << "cannot be opened:" << e.what();
    FWaveIn.Close();
    if (OnOpenError) OnOpenError(this);
  }
}

void TFastVoice::CloseMicroPhone() {
  FWaveIn.Close();
}

void TFastVoice::OPenPlayVoice() {
  try {
    FWaveOut.Open(&FWaveFormat);
  } catch (const std::exception& e) {
    qWarning() << "playback device cannot be opened:" << e.what();
    FWaveOut.Close();
    if (OnOpenError) OnOpenError(this);
  }
}

void TFastVoice::ClosePlayVoice() {
  FWaveOut.Close();
}

void TFastVoice::PlayVoice(const char* AVoiceData, qint64 ASize) {
  FWaveOut.PlayBack(AVoiceData, ASize);
}
