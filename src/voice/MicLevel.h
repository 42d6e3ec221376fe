#pragma once

#include <QtGlobal>

// The microphone test's level meter: the loudest sample of a captured block, capped, shown as lit cells.
namespace sketra::voice {

constexpr int kMeterMaxPeak = 10000;  // a peak at or above this lights every cell
constexpr int kMeterCells = 20;
constexpr int kMeterCellWidth = 6;

// Scans the block's 16-bit samples in order: a sample whose bit pattern read unsigned is 50 000 or more
// (-15 536 to -1) is set to 0 in the block, and the peak is the largest sample read unsigned. Once the
// peak passes kMeterMaxPeak it is capped there and the scan stops (later samples stay as they are).
int MeasureMicBlock(qint16* ASamples, qsizetype ACount);

// Lit cells for a peak: APeak * 20 / 10 000, integer division, kept within 0 to kMeterCells.
int MeterLevel(int APeak);

}  // namespace sketra::voice
