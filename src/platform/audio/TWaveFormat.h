#pragma once

#include <QtGlobal>

// The PCM format record both audio devices are opened with; the default is what voice notes use:
// 8000 samples per second, mono, 16 bits.
struct TWaveFormat {
  quint16 FormatTag = 1;  // PCM
  quint16 Channels = 1;
  quint32 SamplesPerSec = 8000;
  quint32 AvgBytesPerSec = 16000;
  quint16 BlockAlign = 2;
  quint16 BitsPerSample = 16;
  quint16 CbSize = 0;

  bool operator==(const TWaveFormat&) const = default;
};
