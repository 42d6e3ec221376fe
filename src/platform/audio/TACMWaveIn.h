#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

#include "platform/audio/TWaveFormat.h"

class QAudioSource;
class QIODevice;

// The capture device: once opened it hands over the recorded sound in blocks of exactly BufferSize
// bytes, in order, on the thread that owns it (the UI thread). Sound that arrives after Close is
// dropped; a device that cannot be opened or started leaves it closed without a report.
class TACMWaveIn : public QObject {
 public:
  explicit TACMWaveIn(QObject* AOwner = nullptr);
  ~TACMWaveIn() override;

  // Does nothing when a device is open already or no format is given.
  void Open(const TWaveFormat* AFormat, int ADeviceID);
  void Close();
  bool Closed() const { return FClosed; }
  bool IsOpen() const { return FWaveIn != nullptr; }

  quint32 BufferSize() const { return FBufferSize; }
  // Reallocates the block buffer, zero-filled.
  void SetBufferSize(quint32 AValue);
  quint8 NumBuffers() const { return FNumBuffers; }
  // How many blocks the device may hold before they are handed over (its buffer size).
  void SetNumBuffers(quint8 AValue) { FNumBuffers = AValue == 0 ? 1 : AValue; }

  // One call per filled block.
  std::function<void(const char* AData, quint32 ASize)> OnData;

 private:
  void ReadAvailable();

  std::unique_ptr<QAudioSource> FWaveIn;
  // A source closed from inside its own notification is freed on the next Open or with the wrapper.
  std::unique_ptr<QAudioSource> FRetired;
  QIODevice* FDevice = nullptr;
  QByteArray FBuffer;
  QByteArray FPending;
  quint32 FBufferSize = 0;
  quint8 FNumBuffers = 2;
  bool FClosed = true;
};
