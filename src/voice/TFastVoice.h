#pragma once

#include <QObject>
#include <functional>

#include "platform/audio/TACMWaveIn.h"
#include "platform/audio/TACMWaveOut.h"
#include "platform/audio/TWaveFormat.h"

// The voice engine: one capture device and one playback device opened with the same PCM format.
// Captured blocks go to OnSendVoice; each played block is reported through OnPlayFinished. Everything
// happens on the thread that owns the engine (the UI thread).
class TFastVoice : public QObject {
 public:
  explicit TFastVoice(QObject* AOwner = nullptr);
  ~TFastVoice() override;

  const TWaveFormat& WaveFormat() const { return FWaveFormat; }
  void SetWaveFormat(const TWaveFormat& AValue) { FWaveFormat = AValue; }

  // ABufSize 0 keeps the capture block size. An exception while opening closes the device again and
  // fires OnOpenError; a device that simply fails to open stays closed without a report.
  void OpenMicroPhone(int ADeviceID, quint32 ABufSize);
  void CloseMicroPhone();
  void OPenPlayVoice();
  void ClosePlayVoice();
  // Queues one block of PCM for playback.
  void PlayVoice(const char* AVoiceData, qint64 ASize);

  TACMWaveIn& WaveIn() { return FWaveIn; }
  TACMWaveOut& WaveOut() { return FWaveOut; }

  std::function<void(QObject* Sender, const char* AData, quint32 ASize)> OnSendVoice;
  // Kept by the playback device; setting it here sets it there.
  void SetOnPlayFinished(std::function<void(QObject* Sender)> AEvent) {
    FWaveOut.OnPlayFinished = std::move(AEvent);
  }
  std::function<void(QObject* Sender)> OnOpenError;

 private:
  TWaveFormat FWaveFormat;
  TACMWaveIn FWaveIn;
  TACMWaveOut FWaveOut;
};
