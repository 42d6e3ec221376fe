#include "voice/VoiceData.h"

#include <QDebug>
#include <array>
#include <cstring>

#include "voice/TAmrDecoder.h"
#include "voice/TAmrEncoder.h"

namespace sketra::voice {

void ClearHighSamples(qint16* ASamples, int ACount) {
  for (int i = 0; i < ACount; ++i)
    if (static_cast<quint16>(ASamples[i]) >= 50000) ASamples[i] = 0;
}

bool AppendRecordedBlock(QByteArray& AData, const char* ABlock, quint32 ASize, TAmrEncoder& AEncoder) {
  if (ASize != kBlockBytes || ABlock == nullptr) {
    qWarning() << "voice block of" << ASize << "bytes refused; blocks are" << kBlockBytes << "bytes";
    return false;
  }
  std::array<qint16, kSamplesPerBlock> samples{};
  std::memcpy(samples.data(), ABlock, kBlockBytes);
  ClearHighSamples(samples.data(), kSamplesPerBlock);
  const qsizetype slot = AData.size();
  AData.append(QByteArray(kSlotBytes, '\0'));
  AEncoder.Encode(samples.data(), reinterpret_cast<unsigned char*>(AData.data() + slot));
  return AData.size() / kBytesPerShownSecond >= kMaxShownSeconds;
}

QByteArray DecodeChunk(const QByteArray& AData, qint32& APosition, TAmrDecoder& ADecoder) {
  QByteArray chunk;
  if (APosition < 0) APosition = 0;
  std::array<qint16, kSamplesPerBlock> samples{};
  for (int n = 0; n < kChunkSlots && APosition + kSlotBytes <= AData.size(); ++n) {
    ADecoder.Decode(reinterpret_cast<const unsigned char*>(AData.constData() + APosition), samples.data());
    chunk.append(reinterpret_cast<const char*>(samples.data()), kBlockBytes);
    APosition += kSlotBytes;
  }
  return chunk;
}

}  // namespace sketra::voice
