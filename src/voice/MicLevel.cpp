#include "voice/MicLevel.h"

#include <algorithm>

namespace sketra::voice {

int MeasureMicBlock(qint16* ASamples, qsizetype ACount) {
  int peak = 0;
  for (qsizetype i = 0; i < ACount; ++i) {
    quint16 value = static_cast<quint16>(ASamples[i]);
    if (value >= 50000) {
      ASamples[i] = 0;
      value = 0;
    }
    if (value > peak) peak = value;
    if (peak > kMeterMaxPeak) return kMeterMaxPeak;
  }
  return peak;
}

int MeterLevel(int APeak) {
  return std::clamp(APeak * kMeterCells / kMeterMaxPeak, 0, kMeterCells);
}

}  // namespace sketra::voice
