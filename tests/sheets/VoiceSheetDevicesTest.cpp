#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <functional>

#include "SheetTestSupport.h"
#include "common/PrivatePulseServer.h"
#include "common/SoundDeviceWaits.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "platform/audio/AudioDevices.h"
#include "sheets/TSketraLayer.h"
#include "voice/TAmrDecoder.h"
#include "voice/VoiceData.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPulseTestEnvironment);

void Click(T2DAudioItem* AItem) {
  const TRect b = AItem->ButtonRect();
  const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
  AItem->DoMouseDown(AItem, TMouseButton::mbLeft, 0, x, y);
  AItem->DoMouseUp(AItem, TMouseButton::mbLeft, 0, x, y);
}

using VoiceSheetDevicesTest = SheetFixture;

}  // namespace

TEST_F(VoiceSheetDevicesTest, PlaceRecordPlayAndStoreANote) {
  SKETRA_REQUIRE_PULSE();
  const int source = PipeSourceNumber();
  ASSERT_GE(source, 0);
  TSketraLayer* sheet = NewSheet(11);
  FPanel->SetCurPaperLayer(sheet);
  FPanel->SetWaveInDeviceID(source);
  QStringList hints;
  FPanel->OnShowMessage = [&](const QString& AText) { hints << AText; };
  int drawn = 0;
  FPanel->OnDrawObject = [&](void*) { ++drawn; };

  auto* voice = dynamic_cast<T2DAudioItem*>(FPanel->Add2DControl(CS_Audio, 40, 30));
  ASSERT_NE(voice, nullptr) << hints.join('\n').toStdString();
  EXPECT_TRUE(hints.isEmpty());
  EXPECT_EQ(voice->Location(), (TFloatRect{40, 30, 126, 64}));
  EXPECT_EQ(voice->DeviceID, source);
  EXPECT_EQ(voice->DrawStyte, DS_Audio);
  EXPECT_FALSE(voice->MinPicture().Empty());
  EXPECT_EQ(FPanel->CurDrawObject(), voice);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_EQ(drawn, 1);

  // Record about a second and a half of the fed sound, then stop with a second click.
  TPulseTestEnvironment::Server()->StartFeeding();
  Click(voice);
  ASSERT_TRUE(voice->Start());
  ASSERT_EQ(FPanel->DrawContext().ActiveAudioItem(), voice);
  EXPECT_TRUE(RunUntil([&] { return voice->Stream().size() >= 75 * 32; }, 15000)) << voice->Stream().size();
  EXPECT_TRUE(voice->IsRecord());
  Click(voice);
  EXPECT_FALSE(voice->Start());
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), nullptr);
  const QByteArray recorded = voice->Stream();
  EXPECT_EQ(recorded.size() % 32, 0);
  TAmrDecoder decoder;
  qint32 pos = 10 * 32;
  double energy = 0;
  qint64 samples = 0;
  for (QByteArray chunk; !(chunk = sketra::voice::DecodeChunk(recorded, pos, decoder)).isEmpty();) {
    const auto* s = reinterpret_cast<const qint16*>(chunk.constData());
    for (qsizetype i = 0; i < chunk.size() / 2; ++i, ++samples) energy += double(s[i]) * s[i];
  }
  EXPECT_GT(std::sqrt(energy / std::max<qint64>(samples, 1)), 1000.0) << "the note recorded silence";

  // Play it through to the end: chunk after chunk until the note stops and rewinds by itself.
  Click(voice);
  ASSERT_TRUE(voice->Start());
  EXPECT_GT(voice->CurSize(), 0);
  EXPECT_TRUE(RunUntil([&] { return !voice->Start(); }, 20000));
  EXPECT_EQ(voice->CurSize(), 0);
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), nullptr);
  EXPECT_EQ(voice->Stream(), recorded) << "playing does not change the sound";

  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  auto panel = MakePanel();
  TSketraLayer* fresh = NewSheetOn(*panel, 11);
  fresh->LoadConfig();
  ASSERT_EQ(fresh->DrawObjectList().Count(), 1);
  auto* back = dynamic_cast<T2DAudioItem*>(fresh->DrawObjectList().First());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Stream(), recorded);
}
