#include "platform/audio/TACMWaveOut.h"

#include <QAudioSink>
#include <algorithm>

#include "platform/audio/AudioDevices.h"
#include "platform/core/UiThread.h"

namespace {

// How often the device is fed and asked how far it has played.
constexpr int kPumpIntervalMs = 5;
// A device that stops reporting progress still releases its blocks this long after they were due, so
// that a note never stays "playing" for ever; a working server catches up well within it.
constexpr qint64 kStallGraceMs = 3000;

}  // namespace

TACMWaveOut::TACMWaveOut(QObject* AOwner) : QObject(AOwner) {
  FTimer.setInterval(kPumpIntervalMs);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, &TACMWaveOut::Pump);
}

TACMWaveOut::~TACMWaveOut() {
  Close();
}

void TACMWaveOut::Open(const TWaveFormat* AFormat) {
  sketra::AssertUiThread("TACMWaveOut::Open");
  if (FWaveOut != nullptr || AFormat == nullptr) return;
  FRetired.reset();
  const QAudioFormat format = sketra::audio::ToAudioFormat(*AFormat);
  const QAudioDevice device = sketra::audio::WaveOutDevice();
  if (!format.isValid() || device.isNull()) return;
  FFormat = *AFormat;
  FWaveOut = std::make_unique<QAudioSink>(device, format);
  FDevice = FWaveOut->start();
  if (FDevice == nullptr || FWaveOut->error() != QAudio::NoError) {
    FWaveOut->stop();
    FDevice = nullptr;
    FRetired = std::move(FWaveOut);
    return;
  }
  FUnwritten.clear();
  FQueued = 0;
  FBlocks.clear();
  FClock.start();
  FClosed = false;
}

void TACMWaveOut::PlayBack(const char* AData, qint64 ASize) {
  sketra::AssertUiThread("TACMWaveOut::PlayBack");
  if (FWaveOut == nullptr || FClosed || AData == nullptr || ASize <= 0) return;
  FUnwritten.append(AData, static_cast<qsizetype>(ASize));
  FQueued += ASize;
  const qint64 bytesPerSecond = std::max<qint64>(FFormat.AvgBytesPerSec, 1);
  const qint64 durationMs = ASize * 1000 / bytesPerSecond;
  const qint64 start = std::max(FClock.elapsed(), FBlocks.empty() ? qint64(0) : FBlocks.back().DueMs);
  FBlocks.push_back({FQueued, start + durationMs});
  Pump();
  if (!FTimer.isActive()) FTimer.start();
}

qint64 TACMWaveOut::PlayedBytes() const {
  if (FWaveOut == nullptr) return 0;
  const qint64 usecs = FWaveOut->processedUSecs();
  const qint64 frameBytes = std::max<qint64>(FFormat.BlockAlign, 1);
  const qint64 frames = usecs * static_cast<qint64>(FFormat.SamplesPerSec) / 1000000;
  return frames * frameBytes;
}

void TACMWaveOut::Pump() {
  if (FWaveOut == nullptr || FClosed) {
    FTimer.stop();
    return;
  }
  if (!FUnwritten.isEmpty()) {
    const qint64 free = FWaveOut->bytesFree();
    if (free > 0) {
      const qint64 written =
          FDevice->write(FUnwritten.constData(), std::min<qint64>(free, FUnwritten.size()));
      if (written > 0) FUnwritten.remove(0, static_cast<qsizetype>(written));
    }
  }
  // A device that failed (unplugged, server gone) plays nothing more: everything counts as done.
  const bool failed = FWaveOut->state() == QAudio::StoppedState && FWaveOut->error() != QAudio::NoError;
  const qint64 played = PlayedBytes();
  const qint64 now = FClock.elapsed();
  while (!FBlocks.empty() &&
         (failed || FBlocks.front().End <= played || FBlocks.front().DueMs + kStallGraceMs <= now)) {
    FBlocks.pop_front();
    if (OnPlayFinished) OnPlayFinished(this);
    // The handler may have closed the device or queued the next block.
    if (FClosed) return;
  }
  if (FBlocks.empty() && FUnwritten.isEmpty()) FTimer.stop();
}

void TACMWaveOut::Close() {
  sketra::AssertUiThread("TACMWaveOut::Close");
  FTimer.stop();
  if (FWaveOut == nullptr) return;
  FClosed = true;
  FWaveOut->stop();
  FDevice = nullptr;
  FUnwritten.clear();
  FBlocks.clear();
  FRetired = std::move(FWaveOut);
}
