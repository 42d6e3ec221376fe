#include "platform/audio/AudioDevices.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace sketra::audio {

QList<QAudioDevice> WaveInDevices() {
  return QMediaDevices::audioInputs();
}

QStringList WaveInDeviceNames() {
  QStringList names;
  for (const QAudioDevice& device : WaveInDevices()) names << device.description();
  return names;
}

std::optional<QAudioDevice> WaveInDevice(int ADeviceID) {
  const QList<QAudioDevice> devices = WaveInDevices();
  if (ADeviceID < 0 || ADeviceID >= devices.size()) return std::nullopt;
  return devices[ADeviceID];
}

QAudioDevice WaveOutDevice() {
  return QMediaDevices::defaultAudioOutput();
}

QAudioFormat ToAudioFormat(const TWaveFormat& AFormat) {
  QAudioFormat format;
  if (AFormat.FormatTag != 1 || AFormat.Channels == 0 || AFormat.SamplesPerSec == 0) return format;
  QAudioFormat::SampleFormat sample = QAudioFormat::Unknown;
  switch (AFormat.BitsPerSample) {
    case 8:
      sample = QAudioFormat::UInt8;
      break;
    case 16:
      sample = QAudioFormat::Int16;
      break;
    case 32:
      sample = QAudioFormat::Int32;
      break;
    default:
      return format;
  }
  format.setSampleRate(static_cast<int>(AFormat.SamplesPerSec));
  format.setChannelCount(AFormat.Channels);
  format.setSampleFormat(sample);
  return format;
}

bool CanOpenWaveIn(int ADeviceID, const TWaveFormat& AFormat) {
  const std::optional<QAudioDevice> device = WaveInDevice(ADeviceID);
  const QAudioFormat format = ToAudioFormat(AFormat);
  if (!device || device->isNull() || !format.isValid()) return false;
  QAudioSource source(*device, format);
  QIODevice* io = source.start();
  const bool ok = io != nullptr && source.error() == QAudio::NoError;
  source.stop();
  return ok;
}

}  // namespace sketra::audio
