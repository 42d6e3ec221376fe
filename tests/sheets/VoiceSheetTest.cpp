#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <array>

#include "SheetTestSupport.h"
#include "canvas/TSheetItemMenu.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DRectangleItem.h"
#include "platform/json/JsonReader.h"
#include "sheets/TSketraLayer.h"
#include "voice/TAmrEncoder.h"
#include "voice/VoiceData.h"

namespace {

// The sheets are tested without sound devices; the voice tests with a private sound server are
// in their own program.
const bool kNoSoundServer = [] {
  qputenv("PULSE_SERVER", "unix:/nonexistent/sketra-tests-have-no-sound-server");
  return true;
}();

QByteArray Sound(int ASlots, int ASeed) {
  TAmrEncoder encoder;
  QByteArray data;
  std::array<qint16, 160> block{};
  for (int k = 0; k < ASlots; ++k) {
    for (int i = 0; i < 160; ++i)
      block[static_cast<size_t>(i)] = static_cast<qint16>(((k * 160 + i) * ASeed) % 97 * 100 - 4800);
    sketra::voice::AppendRecordedBlock(data, reinterpret_cast<const char*>(block.data()), 320, encoder);
  }
  return data;
}

QByteArray Version2() {
  QByteArray b(4, '\0');
  qToLittleEndian<qint32>(2, b.data());
  return b;
}

QString JsonFileName(const QByteArray& AJson) {
  auto parsed = sketra::json::Parse(QString::fromUtf8(AJson));
  if (!parsed || !parsed.Value->IsObject()) return QStringLiteral("<not json>");
  for (const auto& member : parsed.Value->AsObject())
    if (member.first == QLatin1String("filename")) return member.second.AsString();
  return QStringLiteral("<none>");
}

class VoiceSheetTest : public SheetFixture {
 protected:
  T2DAudioItem* AddVoice(TSketraLayer* ASheet, const QByteArray& ASound, float AX) {
    auto* voice = dynamic_cast<T2DAudioItem*>(ASheet->CreateDrawObject(DS_Audio));
    EXPECT_NE(voice, nullptr);
    if (voice == nullptr) return nullptr;
    voice->SetLocation({AX, 20, AX + 86, 54});
    voice->SetStream(ASound);
    return voice;
  }
};

}  // namespace

TEST_F(VoiceSheetTest, ArchiveRoundTripKeepsTheSoundBytes) {
  ASSERT_TRUE(kNoSoundServer);
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Rectangle)->SetLocation({1, 1, 20, 20});
  const QByteArray sound = Sound(120, 7);
  AddVoice(sheet, sound, 40);
  const QString first = FTemp.filePath(QStringLiteral("first.zip"));
  ASSERT_TRUE(sheet->WriteArchive(first));
  const auto entries = ReadArchive(first);
  ASSERT_EQ(EntryNames(entries), (QStringList{"version", "config.json", "1_7.json", "1.audio", "2_13.json"}));
  EXPECT_EQ(entries[3].Data, sound);
  EXPECT_EQ(JsonFileName(entries[4].Data), "1.audio");

  auto panel = MakePanel();
  TSketraLayer* fresh = NewSheetOn(*panel, 11);
  fresh->LoadArchive(first, ProjectFolder());
  EXPECT_TRUE(fresh->LoadReport().isEmpty()) << fresh->LoadReport().join('\n').toStdString();
  ASSERT_EQ(fresh->DrawObjectList().Count(), 2);
  auto* voice = dynamic_cast<T2DAudioItem*>(fresh->DrawObjectList()[1]);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->DrawStyte, DS_Audio);
  EXPECT_EQ(voice->Stream(), sound);
  EXPECT_EQ(voice->FileName(), ProjectFolder() + "1.audio");
  EXPECT_EQ(voice->Location(), (TFloatRect{40, 20, 126, 54}));
  EXPECT_FALSE(voice->MinPicture().Empty()) << "the skin's icons";
  EXPECT_TRUE(voice->CanEdit);
  EXPECT_TRUE(static_cast<bool>(voice->OnDelete));

  const QString second = FTemp.filePath(QStringLiteral("second.zip"));
  ASSERT_TRUE(fresh->WriteArchive(second));
  const auto again = ReadArchive(second);
  ASSERT_EQ(EntryNames(again), EntryNames(entries));
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].Data, entries[i].Data) << i;
}

TEST_F(VoiceSheetTest, CollapsedNoteComesBackCollapsedAndExpandsToItsPlace) {
  TSketraLayer* sheet = NewSheet(11);
  auto* voice = AddVoice(sheet, Sound(10, 9), 100);
  sheet->DressVoiceItem(voice);
  voice->UpdateState();
  ASSERT_FALSE(voice->MinPicture().Empty());
  voice->SetIsMinMode(true);
  const TFloatRect collapsed = voice->Location();
  ASSERT_FLOAT_EQ(collapsed.Width(), voice->MinPicture().Width());
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  auto panel = MakePanel();
  TSketraLayer* fresh = NewSheetOn(*panel, 11);
  fresh->LoadConfig();
  ASSERT_EQ(fresh->DrawObjectList().Count(), 1);
  auto* back = dynamic_cast<T2DAudioItem*>(fresh->DrawObjectList().First());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsMinMode());
  EXPECT_EQ(back->Location(), collapsed);
  back->SetIsMinMode(false);
  EXPECT_EQ(back->Location(), (TFloatRect{100, 20, 186, 54}));
}

TEST_F(VoiceSheetTest, DeletingTheFirstOfTwoNotesRenumbersTheSound) {
  TSketraLayer* sheet = NewSheet(11);
  const QByteArray a = Sound(30, 3), b = Sound(45, 5);
  AddVoice(sheet, a, 10);
  AddVoice(sheet, b, 120);
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  auto panel = MakePanel();
  TSketraLayer* fresh = NewSheetOn(*panel, 11);
  fresh->LoadConfig();
  ASSERT_EQ(fresh->DrawObjectList().Count(), 2);
  panel->SetCurDrawObject(fresh->DrawObjectList()[0]);
  fresh->DeleteSelectObject();
  ASSERT_TRUE(fresh->WriteArchive(fresh->ArchiveFileName()));
  const auto entries = ReadArchive(fresh->ArchiveFileName());
  ASSERT_EQ(EntryNames(entries), (QStringList{"version", "config.json", "0.audio", "1_13.json"}));
  EXPECT_EQ(entries[2].Data, b);
  EXPECT_EQ(JsonFileName(entries[3].Data), "0.audio");
}

TEST_F(VoiceSheetTest, SoundFileNamesThatLeaveTheFolderAreRefused) {
  const QString outside = FTemp.filePath(QStringLiteral("private.audio"));
  {
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sound(5, 1));
  }
  TSketraLayer* sheet = NewSheet(11);
  WriteArchive(
      sheet->ArchiveFileName(),
      {{"version", Version2()},
       {"1_13.json",
        "{\"left\":5,\"top\":5,\"right\":91,\"bottom\":39,\"filename\":\"../../../private.audio\"}"},
       {"2_13.json", QByteArray("{\"left\":5,\"top\":50,\"filename\":\"") + outside.toUtf8() + "\"}"}});
  sheet->LoadConfig();
  ASSERT_EQ(sheet->DrawObjectList().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* voice = dynamic_cast<T2DAudioItem*>(sheet->DrawObjectList()[i]);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->Stream().isEmpty()) << i;
    EXPECT_FALSE(voice->FileName().contains(QStringLiteral("private"))) << i;
  }
  EXPECT_EQ(sheet->LoadReport().filter(QStringLiteral("leaves the project folder")).size(), 2);
}

TEST_F(VoiceSheetTest, WithoutARecordingDeviceNoNoteIsPlacedAndTheUserIsTold) {
  TSketraLayer* sheet = NewSheet(11);
  FPanel->SetCurPaperLayer(sheet);
  QStringList hints;
  FPanel->OnShowMessage = [&](const QString& AText) { hints << AText; };
  EXPECT_EQ(FPanel->Add2DControl(CS_Audio, 50, 50), nullptr);
  EXPECT_EQ(hints, QStringList{"未检测到音频输入设备，请检查设置！"});
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
}

TEST_F(VoiceSheetTest, MenuNamesWhatTheButtonDoesAndPlays) {
  TSketraLayer* sheet = NewSheet(11);
  auto* empty = AddVoice(sheet, QByteArray(), 10);
  auto* full = AddVoice(sheet, Sound(30, 2), 120);
  auto* menu = dynamic_cast<TSheetItemMenu*>(empty->PopupMenu);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Kind(), TItemMenuKind::Play);
  int shown = 0;
  FPanel->OnShowItemMenu = [&](TSheetItemMenu*, int, int) { ++shown; };
  empty->DoMouseUp(empty, TMouseButton::mbRight, 0, 20, 30);
  EXPECT_EQ(menu->Caption(1), "录制");
  full->DoMouseUp(full, TMouseButton::mbRight, 0, 130, 30);
  EXPECT_EQ(menu->Caption(1), "播放");
  EXPECT_EQ(shown, 2);
  menu->Execute(1);
  EXPECT_TRUE(full->Start());
  full->DoMouseUp(full, TMouseButton::mbRight, 0, 130, 30);
  EXPECT_EQ(menu->Caption(1), "停止");
  menu->Execute(1);
  EXPECT_FALSE(full->Start());
}

TEST_F(VoiceSheetTest, SavingStopsARunningNote) {
  TSketraLayer* sheet = NewSheet(11);
  auto* voice = AddVoice(sheet, Sound(30, 4), 10);
  voice->OnPlay();
  ASSERT_TRUE(voice->Start());
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  EXPECT_FALSE(voice->Start());
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), nullptr);
}

TEST_F(VoiceSheetTest, HandClickPlaysAndDeletingStopsTheNote) {
  TSketraLayer* sheet = NewSheet(11);
  FPanel->SetInited();
  auto* full = AddVoice(sheet, Sound(30, 3), 10);
  sheet->DressVoiceItem(full);
  full->UpdateState();
  FPanel->SetDrawStyte(DS_Handle);
  QPoint button(-1, -1);
  for (int y = 20; y < 54 && button.x() < 0; ++y)
    for (int x = 10; x < 96 && button.x() < 0; ++x) {
      QString hint;
      if (full->CanClickEvent(x, y, hint) && hint == QStringLiteral("播放")) button = QPoint(x, y);
    }
  ASSERT_GE(button.x(), 0);
  FPanel->Layers().MouseDown(TMouseButton::mbLeft, 0, button.x(), button.y());
  FPanel->Layers().MouseUp(TMouseButton::mbLeft, 0, button.x(), button.y());
  EXPECT_TRUE(full->Start());
  EXPECT_EQ(FPanel->CurDrawObject(), full);
  sheet->DeleteSelectObject();
  EXPECT_FALSE(full->Start());
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), nullptr);
}

TEST_F(VoiceSheetTest, ItemsReachTheContextOfTheirPanel) {
  TSketraLayer* sheet = NewSheet(11);
  auto other = MakePanel();
  TSketraLayer* otherSheet = NewSheetOn(*other, 12);
  auto* a = AddVoice(sheet, Sound(30, 3), 10);
  auto* b = AddVoice(otherSheet, Sound(30, 5), 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Host(), sheet);
  EXPECT_EQ(a->DrawContext(), &FPanel->DrawContext());
  EXPECT_EQ(b->DrawContext(), &other->DrawContext());
  FPanel->SetScale(2);
  EXPECT_FLOAT_EQ(a->ContextScale(), 2);
  EXPECT_FLOAT_EQ(b->ContextScale(), 1);

  a->OnPlay();
  b->OnPlay();
  EXPECT_TRUE(a->Start());
  EXPECT_TRUE(b->Start()) << "a note on another panel plays alongside";
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), a);
  EXPECT_EQ(other->DrawContext().ActiveAudioItem(), b);
  // A panel freed while its note plays takes the note down with its sheets, and nothing else.
  other.reset();
  EXPECT_TRUE(a->Start());
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), a);
  a->OnPlay();
  EXPECT_EQ(FPanel->DrawContext().ActiveAudioItem(), nullptr);
}
