#pragma once

#include <QByteArray>
#include <QtGlobal>

class TAmrDecoder;
class TAmrEncoder;

// The voice note data: no header, one 32-byte slot per 20 ms, each holding one AMR-NB storage frame
// at its start. Recording and playback steps over that data, independent of any device.
namespace sketra::voice {

constexpr int kSamplesPerBlock = 160;
constexpr int kBlockBytes = 320;  // one captured block: 20 ms of 16-bit mono at 8000 Hz
constexpr int kSlotBytes = 32;    // room for the largest AMR-NB storage frame
constexpr int kChunkSlots = 20;   // slots decoded per playback chunk (400 ms)
// Seconds shown for a note are its data length divided by this (not 1600).
constexpr int kBytesPerShownSecond = 1618;
constexpr int kMaxShownSeconds = 60;
// Recording stops once the data reaches this length: 3034 slots, about 60.7 seconds.
constexpr qsizetype kMaxDataBytes = qsizetype(kBytesPerShownSecond) * kMaxShownSeconds;

// Samples whose bit pattern read unsigned is 50 000 or more (-15 536 to -1) become 0.
void ClearHighSamples(qint16* ASamples, int ACount);

// Appends one captured 320-byte block as a new slot: filter the samples, encode into the slot's start,
// leave the rest of the slot zero. Returns true when the data has reached the recording limit. A block
// of any other size is refused (nothing appended, false).
bool AppendRecordedBlock(QByteArray& AData, const char* ABlock, quint32 ASize, TAmrEncoder& AEncoder);

// Decodes up to kChunkSlots slots from APosition on into 16-bit PCM, advancing APosition by 32 per
// slot. An empty result means APosition had reached the end (a trailing partial slot is ignored).
QByteArray DecodeChunk(const QByteArray& AData, qint32& APosition, TAmrDecoder& ADecoder);

}  // namespace sketra::voice
