#include "platform/audio/TACMWaveIn.h"

#include <QAudioSource>
#include <cstring>

#include "platform/audio/AudioDevices.h"
#include "platform/core/UiThread.h"

TACMWaveIn::TACMWaveIn(QObject* AOwner) : QObject(AOwner) {
  SetBufferSize(320);
}

TACMWaveIn::~TACMWaveIn() {
  Close();
}

void TACMWaveIn::SetBufferSize(quint32 AValue) {
  FBufferSize = AValue;
  FBuffer = QByteArray(static_cast<qsizetype>(AValue), '\0');
}

void TACMWaveIn::Open(const TWaveFormat* AFormat, int ADeviceID) {
  sketra::AssertUiThread("TACMWaveIn::Open");
  if (FWaveIn != nullptr || AFormat == nullptr || FBufferSize == 0) return;
  FRetired.reset();
  const std::optional<QAudioDevice> device = sketra::audio::WaveInDevice(ADeviceID);
  const QAudioFormat format = sketra::audio::ToAudioFormat(*AFormat);
  if (!device || device->isNull() || !format.isValid()) return;
  FWaveIn = std::make_unique<QAudioSource>(*device, format);
  FWaveIn->setBufferSize(static_cast<qsizetype>(FBufferSize) * FNumBuffers);
  FPending.clear();
  FClosed = false;
  FDevice = FWaveIn->start();
  if (FDevice == nullptr || FWaveIn->error() != QAudio::NoError) {
    Close();
    return;
  }
  connect(FDevice, &QIODevice::readyRead, this, &TACMWaveIn::ReadAvailable);
}

void TACMWaveIn::ReadAvailable() {
  if (FClosed || FDevice == nullptr) return;
  FPending += FDevice->readAll();
  qsizetype offset = 0;
  const auto size = static_cast<qsizetype>(FBufferSize);
  while (FPending.size() - offset >= size) {
    std::memcpy(FBuffer.data(), FPending.constData() + offset, static_cast<size_t>(size));
    offset += size;
    if (OnData) OnData(FBuffer.constData(), FBufferSize);
    // The handler may have closed the device: the rest is dropped.
    if (FClosed) return;
  }
  FPending.remove(0, offset);
}

void TACMWaveIn::Close() {
  sketra::AssertUiThread("TACMWaveIn::Close");
  if (FWaveIn == nullptr) return;
  FClosed = true;
  if (FDevice != nullptr) disconnect(FDevice, nullptr, this, nullptr);
  FWaveIn->stop();
  FDevice = nullptr;
  FPending.clear();
  FRetired = std::move(FWaveIn);
}
