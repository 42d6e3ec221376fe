#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "common/PrivatePulseServer.h"
#include "common/SoundDeviceWaits.h"
#include "platform/audio/AudioDevices.h"
#include "platform/audio/TACMWaveIn.h"
#include "platform/audio/TACMWaveOut.h"
#include "voice/TAmrDecoder.h"
#include "voice/TAmrEncoder.h"
#include "voice/TFastVoice.h"
#include "voice/VoiceData.h"

using namespace sketra::voice;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPulseTestEnvironment);

TPrivatePulseServer* Pulse() {
  return TPulseTestEnvironment::Server();
}

void RunFor(int AMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < AMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Rms(const QByteArray& APcm) {
  const auto* s = reinterpret_cast<const qint16*>(APcm.constData());
  const qsizetype n = APcm.size() / 2;
  double e = 0;
  for (qsizetype i = 0; i < n; ++i) e += double(s[i]) * s[i];
  return n > 0 ? std::sqrt(e / static_cast<double>(n)) : 0;
}

}  // namespace

TEST(VoiceDevices, ThePipeSourceIsListedAndOpens) {
  SKETRA_REQUIRE_PULSE();
  const int number = PipeSourceNumber();
  ASSERT_GE(number, 0) << sketra::audio::WaveInDeviceNames().join(u", ").toStdString();
  EXPECT_TRUE(sketra::audio::CanOpenWaveIn(number));
  EXPECT_FALSE(sketra::audio::CanOpenWaveIn(sketra::audio::WaveInDevices().size()));
  EXPECT_FALSE(sketra::audio::CanOpenWaveIn(-1));
}

TEST(VoiceDevices, RecordingDeliversBlocksOf320BytesThatEncodeToSound) {
  SKETRA_REQUIRE_PULSE();
  Pulse()->StartFeeding();
  TACMWaveIn waveIn;
  QList<quint32> sizes;
  QByteArray data;
  TAmrEncoder encoder;
  waveIn.OnData = [&](const char* AData, quint32 ASize) {
    sizes << ASize;
    AppendRecordedBlock(data, AData, ASize, encoder);
  };
  const TWaveFormat format;
  waveIn.Open(&format, PipeSourceNumber());
  ASSERT_FALSE(waveIn.Closed());
  EXPECT_TRUE(RunUntil([&] { return sizes.size() >= 60; }, 15000)) << sizes.size();
  waveIn.Close();
  const qsizetype received = sizes.size();
  RunFor(200);
  EXPECT_EQ(sizes.size(), received) << "nothing may arrive after Close";
  for (quint32 s : sizes) ASSERT_EQ(s, 320u);
  ASSERT_EQ(data.size(), received * 32);

  TAmrDecoder decoder;
  QByteArray pcm;
  qint32 pos = 10 * 32;  // past the codec's start-up
  for (QByteArray chunk; !(chunk = DecodeChunk(data, pos, decoder)).isEmpty();) pcm += chunk;
  EXPECT_GT(Rms(pcm), 1000.0) << "the recorded frames decode to silence";
}

TEST(VoiceDevices, CaptureOfAMissingDeviceStaysClosed) {
  SKETRA_REQUIRE_PULSE();
  TACMWaveIn waveIn;
  const TWaveFormat format;
  waveIn.Open(&format, 1000);
  EXPECT_TRUE(waveIn.Closed());
  waveIn.Open(nullptr, PipeSourceNumber());
  EXPECT_TRUE(waveIn.Closed());
}

TEST(VoiceDevices, PlaybackReportsEachBlockOnceWhenPlayed) {
  SKETRA_REQUIRE_PULSE();
  TACMWaveOut waveOut;
  int finished = 0;
  waveOut.OnPlayFinished = [&](QObject*) { ++finished; };
  const TWaveFormat format;
  waveOut.Open(&format);
  ASSERT_FALSE(waveOut.Closed());
  const QByteArray block(6400, '\x10');  // 400 ms each
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 3; ++i) waveOut.PlayBack(block.constData(), block.size());
  EXPECT_TRUE(RunUntil([&] { return finished >= 3; }, 10000)) << finished;
  // Finished means played, not merely handed to the server: 1.2 s of sound takes about that long.
  EXPECT_GE(clock.elapsed(), 900);
  RunFor(200);
  EXPECT_EQ(finished, 3);
  waveOut.Close();
  waveOut.PlayBack(block.constData(), block.size());
  RunFor(100);
  EXPECT_EQ(finished, 3) << "closed playback ignores blocks";
}

TEST(VoiceDevices, EngineRecordsThroughOnSendVoiceAndPlaysToTheEnd) {
  SKETRA_REQUIRE_PULSE();
  Pulse()->StartFeeding();
  TFastVoice voice;
  int blocks = 0;
  QObject* sender = nullptr;
  voice.OnSendVoice = [&](QObject* ASender, const char*, quint32 ASize) {
    sender = ASender;
    if (ASize == 320) ++blocks;
  };
  voice.OpenMicroPhone(PipeSourceNumber(), 0);
  EXPECT_TRUE(RunUntil([&] { return blocks >= 10; }, 10000));
  EXPECT_EQ(sender, &voice);
  voice.CloseMicroPhone();

  int played = 0;
  voice.SetOnPlayFinished([&](QObject*) { ++played; });
  voice.OPenPlayVoice();
  const QByteArray chunk(320 * 21, '\0');
  voice.PlayVoice(chunk.constData(), chunk.size());
  EXPECT_TRUE(RunUntil([&] { return played == 1; }, 5000));
  voice.ClosePlayVoice();
}
