// Saving from the window while a voice note plays or records, with a private PulseAudio server, and
// with a picture placed from outside the project folder. The save's worker may touch nothing of the
// user-interface thread: a sound device, a timer or a repaint called from it stops the test program.
#include "drawing/T2DPictureItem.h"
#include "tests/common/PrivatePulseServer.h"
#include "tests/common/SoundDeviceWaits.h"
#include "tests/editor/PaperEditorServiceFixture.h"

namespace editor_service_test {
namespace {

const auto* const kPulse = ::testing::AddGlobalTestEnvironment(new TPulseTestEnvironment);

void ClickButton(T2DAudioItem* AItem) {
  const TRect b = AItem->ButtonRect();
  const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
  AItem->DoMouseDown(AItem, TMouseButton::mbLeft, 0, x, y);
  AItem->DoMouseUp(AItem, TMouseButton::mbLeft, 0, x, y);
}

class SaveWhileVoiceRunsTest : public PaperEditorServiceTest {
 protected:
  // Alice's sheet current, with a voice note placed on it through the panel.
  T2DAudioItem* PlaceNote() {
    TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
    if (sheet == nullptr) return nullptr;
    T2DDrawPanel* panel = FEditor->DrawPanel();
    panel->SetCurPaperLayer(sheet);
    panel->SetWaveInDeviceID(PipeSourceNumber());
    return dynamic_cast<T2DAudioItem*>(panel->Add2DControl(CS_Audio, 40, 30));
  }

  bool Save() {
    bool saved = false;
    const auto shown = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
    for (const TShownBox& box : shown) ADD_FAILURE() << box.Text.toStdString();
    return saved;
  }

  // The voice notes of Alice's sheet as a fresh window loads them from the service.
  std::vector<QByteArray> SoundsOnTheService() {
    FEditor.reset();
    Open(kAlice, FService.AliceToken);
    std::vector<QByteArray> sounds;
    const TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
    if (sheet == nullptr) return sounds;
    for (int i = 0; i < sheet->DrawObjectList().Count(); ++i)
      if (auto* note = dynamic_cast<T2DAudioItem*>(sheet->DrawObjectList()[i]))
        sounds.push_back(note->Stream());
    return sounds;
  }
};

TEST_F(SaveWhileVoiceRunsTest, ARecordingNoteStopsAndItsSoundIsSaved) {
  SKETRA_REQUIRE_PULSE();
  Open(kAlice, FService.AliceToken);
  T2DAudioItem* note = PlaceNote();
  ASSERT_NE(note, nullptr);
  TPulseTestEnvironment::Server()->StartFeeding();
  ClickButton(note);
  ASSERT_TRUE(note->Start());
  ASSERT_TRUE(RunUntil([&] { return note->Stream().size() >= 40 * 32; }, 15000)) << note->Stream().size();

  ASSERT_TRUE(Save());
  TPulseTestEnvironment::Server()->StopFeeding();
  // Stopped before the sound was taken: what the note holds now is what the service got.
  EXPECT_FALSE(note->Start());
  EXPECT_FALSE(note->IsRecord());
  EXPECT_EQ(FEditor->DrawPanel()->DrawContext().ActiveAudioItem(), nullptr);
  EXPECT_FALSE(Sheet(TCloudServiceProcess::kAliceSheet)->Modified());
  const QByteArray recorded = note->Stream();
  // Nothing more arrives once the note is stopped.
  QTest::qWait(200);
  EXPECT_EQ(note->Stream(), recorded);

  const std::vector<QByteArray> sounds = SoundsOnTheService();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], recorded);
}

TEST_F(SaveWhileVoiceRunsTest, APlayingNoteStopsAndTheSheetIsSaved) {
  SKETRA_REQUIRE_PULSE();
  Open(kAlice, FService.AliceToken);
  T2DAudioItem* note = PlaceNote();
  ASSERT_NE(note, nullptr);
  // Ten seconds of sound, so that it still plays when the save starts.
  QByteArray sound;
  for (int i = 0; i < 500; ++i) sound += QByteArray::fromHex("3c") + QByteArray(31, '\x11');
  note->SetStream(sound);
  ClickButton(note);
  ASSERT_TRUE(note->Start());
  ASSERT_TRUE(RunUntil([&] { return note->CurSize() > 0; }, 5000));
  Draw(Sheet(TCloudServiceProcess::kAliceSheet), TFloatRect{150, 40, 200, 80});

  ASSERT_TRUE(Save());
  EXPECT_FALSE(note->Start());
  EXPECT_EQ(note->CurSize(), 0);
  EXPECT_EQ(FEditor->DrawPanel()->DrawContext().ActiveAudioItem(), nullptr);
  EXPECT_EQ(note->Stream(), sound) << "playing does not change the sound";

  const std::vector<QByteArray> sounds = SoundsOnTheService();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], sound);
}

TEST_F(SaveWhileVoiceRunsTest, APictureFromOutsideTheProjectIsStoredBesideItsSheet) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  FEditor->DrawPanel()->SetCurPaperLayer(sheet);
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  const QString outside = FData.filePath("photo.png");
  ASSERT_TRUE(image.save(outside));
  FEditor->DrawPanel()->DropFiles({outside});
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  auto* picture = dynamic_cast<T2DPictureItem*>(sheet->DrawObjectList()[0]);
  ASSERT_NE(picture, nullptr);

  ASSERT_TRUE(Save());
  // The item now names its copy in the project folder, under the digest of its content.
  const QFileInfo stored(picture->FileName());
  EXPECT_EQ(stored.absolutePath() + QLatin1Char('/'), FEditor->DrawPanel()->ProjectPath());
  EXPECT_TRUE(stored.isFile());
  EXPECT_EQ(stored.fileName().size(), 32 + 4) << stored.fileName().toStdString();
  EXPECT_EQ(picture->DefaultWidth(), 44);

  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  const TSketraLayer* back = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_EQ(back->DrawObjectList().Count(), 1);
  auto* loaded = dynamic_cast<T2DPictureItem*>(back->DrawObjectList()[0]);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->DefaultWidth(), 44);
  EXPECT_EQ(QFileInfo(loaded->FileName()).fileName(), stored.fileName());
}

}  // namespace
}  // namespace editor_service_test
