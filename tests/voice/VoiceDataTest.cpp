#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "voice/TAmrDecoder.h"
#include "voice/TAmrEncoder.h"
#include "voice/VoiceData.h"

using namespace sketra::voice;

namespace {

using TBlock = std::array<qint16, kSamplesPerBlock>;

TBlock Tone(int ABlockIndex, double AFrequency, double AAmplitude) {
  TBlock b{};
  for (int i = 0; i < kSamplesPerBlock; ++i) {
    const double t = (ABlockIndex * kSamplesPerBlock + i) / 8000.0;
    b[static_cast<size_t>(i)] =
        static_cast<qint16>(std::lround(AAmplitude * std::sin(2 * M_PI * AFrequency * t)));
  }
  return b;
}

const char* Bytes(const TBlock& b) {
  return reinterpret_cast<const char*>(b.data());
}

QByteArray Slot(const TBlock& ABlock) {
  TAmrEncoder encoder;
  QByteArray slot(kSlotBytes, '\0');
  TBlock copy = ABlock;
  encoder.Encode(copy.data(), reinterpret_cast<unsigned char*>(slot.data()));
  return slot;
}

}  // namespace

TEST(VoiceData, SampleFilterClearsOnlyTheTopOfTheUnsignedRange) {
  struct {
    qint16 In, Out;
  } cases[] = {{-1, 0}, {-15536, 0},    {-15537, -15537}, {-20000, -20000}, {20000, 20000},
               {0, 0},  {32767, 32767}, {-32768, -32768}, {-100, 0},        {1, 1}};
  for (const auto& c : cases) {
    qint16 s = c.In;
    ClearHighSamples(&s, 1);
    EXPECT_EQ(s, c.Out) << c.In;
  }
}

TEST(VoiceData, RecordedBlocksAreFilteredBeforeEncoding) {
  TAmrEncoder encoder;
  QByteArray data;
  TBlock minusOne;
  minusOne.fill(-1);
  ASSERT_FALSE(AppendRecordedBlock(data, Bytes(minusOne), kBlockBytes, encoder));
  EXPECT_EQ(data, Slot(TBlock{})) << "-1 must be encoded as silence";

  TAmrEncoder encoder2;
  QByteArray loud;
  TBlock pm;
  for (int i = 0; i < kSamplesPerBlock; ++i) pm[static_cast<size_t>(i)] = (i / 4) % 2 ? 20000 : -20000;
  AppendRecordedBlock(loud, Bytes(pm), kBlockBytes, encoder2);
  EXPECT_EQ(loud, Slot(pm)) << "+-20000 must reach the encoder unchanged";
}

TEST(VoiceData, ToneSurvivesTheRoundTripIn13ByteFramesIn32ByteSlots) {
  TAmrEncoder encoder;
  TAmrDecoder decoder;
  ASSERT_TRUE(encoder.Valid());
  ASSERT_TRUE(decoder.Valid());
  constexpr int kBlocks = 50;  // one second
  QByteArray data;
  for (int k = 0; k < kBlocks; ++k) {
    const TBlock b = Tone(k, 400, 8000);
    ASSERT_FALSE(AppendRecordedBlock(data, Bytes(b), kBlockBytes, encoder));
  }
  ASSERT_EQ(data.size(), kBlocks * kSlotBytes);
  for (int k = 0; k < kBlocks; ++k) {
    const auto* slot = reinterpret_cast<const unsigned char*>(data.constData() + k * kSlotBytes);
    EXPECT_EQ(slot[0] >> 3, 0) << "frame type MR475 in slot " << k;
    for (int i = 13; i < kSlotBytes; ++i) EXPECT_EQ(slot[i], 0) << "slot " << k << " byte " << i;
  }
  TBlock probe = Tone(0, 400, 8000);
  unsigned char frame[kSlotBytes] = {};
  EXPECT_EQ(TAmrEncoder().Encode(probe.data(), frame), 13);

  QByteArray pcm;
  qint32 pos = 0;
  for (QByteArray chunk; !(chunk = DecodeChunk(data, pos, decoder)).isEmpty();) pcm += chunk;
  ASSERT_EQ(pcm.size(), kBlocks * kBlockBytes);
  // Past the codec's start-up: the decoded tone has most of the energy and the pitch of the original.
  const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
  const int from = 10 * kSamplesPerBlock, to = kBlocks * kSamplesPerBlock;
  double energy = 0;
  int crossings = 0;
  for (int i = from; i < to; ++i) {
    energy += double(s[i]) * s[i];
    if (i > from && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  const double rms = std::sqrt(energy / (to - from));
  const double seconds = (to - from) / 8000.0;
  EXPECT_GT(rms, 0.4 * 8000 / std::sqrt(2.0));
  EXPECT_LT(rms, 1.6 * 8000 / std::sqrt(2.0));
  EXPECT_NEAR(crossings / seconds, 800, 80);
}

TEST(VoiceData, RecordingStopsAt97080Bytes) {
  TAmrEncoder encoder;
  QByteArray data;
  const TBlock b = Tone(0, 300, 3000);
  int count = 0;
  bool full = false;
  while (!full && count < 4000) {
    full = AppendRecordedBlock(data, Bytes(b), kBlockBytes, encoder);
    ++count;
  }
  EXPECT_EQ(count, 3034);
  EXPECT_EQ(data.size(), 3034 * 32);
  EXPECT_GE(data.size(), kMaxDataBytes);
  EXPECT_EQ(kMaxDataBytes, 97080);
}

TEST(VoiceData, BlocksOfAnotherSizeAreRefused) {
  TAmrEncoder encoder;
  QByteArray data;
  const QByteArray odd(318, '\0');
  EXPECT_FALSE(AppendRecordedBlock(data, odd.constData(), 318, encoder));
  EXPECT_TRUE(data.isEmpty());
}

TEST(VoiceData, PlaybackDecodesChunksOfTwentySlots) {
  TAmrEncoder encoder;
  TAmrDecoder decoder;
  QByteArray data;
  for (int k = 0; k < 21; ++k) {
    const TBlock b = Tone(k, 500, 5000);
    AppendRecordedBlock(data, Bytes(b), kBlockBytes, encoder);
  }
  qint32 pos = 0;
  EXPECT_EQ(DecodeChunk(data, pos, decoder).size(), 6400);
  EXPECT_EQ(pos, 640);
  EXPECT_EQ(DecodeChunk(data, pos, decoder).size(), 320);
  EXPECT_EQ(pos, 672);
  EXPECT_TRUE(DecodeChunk(data, pos, decoder).isEmpty());
  EXPECT_EQ(pos, 672);
  // A damaged file with a partial last slot ends before it instead of reading past the data.
  data.append(QByteArray(7, '\x01'));
  pos = 672;
  EXPECT_TRUE(DecodeChunk(data, pos, decoder).isEmpty());
}
