#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "SheetTestSupport.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "platform/raster/TBitmap32.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetLoad.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/TZipArchive.h"

namespace {

constexpr TColor32 kInk = 0xFF0000FFu;

QByteArray VersionBytes(qint32 AValue) {
  QByteArray b(4, '\0');
  qToLittleEndian(AValue, b.data());
  return b;
}

QByteArray Json(const char* AText) {
  return QByteArray(AText);
}

// A voice note as the sheet sees it: a sound to store, playing or not.
class TFakeVoiceItem : public T2DRectangleItem, public TAudioArchiveIntf {
 public:
  using T2DRectangleItem::T2DRectangleItem;
  void OnPlay() override { Playing = !Playing; }
  void StopPlaying() override { Playing = false; }
  bool AudioSaveToFile(const QString& AFileName) override {
    QFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(Sound) == Sound.size();
  }
  bool Playing = true;
  QByteArray Sound = "AMR sound";
};

class SheetArchiveTest : public SheetFixture {
 protected:
  void Stroke(TSketraLayer* ASheet, std::initializer_list<QPointF> APoints) {
    T2DLineItem* line = ASheet->DrawLineObject();
    line->Clear();
    line->SetPenColor(QStringLiteral("4278190335"));
    line->SetThickness(3);
    for (const QPointF& p : APoints) line->AddPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
    ASheet->FlushLine();
    line->Clear();
  }
  QString WritePicture(const QString& AName, QRgb AColor) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(AColor);
    const QString file = ProjectFolder() + AName;
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
  }
};

TEST_F(SheetArchiveTest, OneRectangleAndOneStroke) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{10, 10, 60, 40});
  Stroke(sheet, {{20, 20}, {150, 60}});  // tiles 0 and 1
  FCloud.UploadResult = true;
  sheet->Config()->SetIsNew(true);
  ASSERT_TRUE(sheet->SaveConfig());
  EXPECT_EQ(FCloud.Uploads, 1);
  EXPECT_EQ(FCloud.LastProjectID, 42);
  EXPECT_EQ(FCloud.LastPaperID, 11);
  EXPECT_TRUE(FCloud.LastIsNew);
  EXPECT_FALSE(sheet->Config()->IsNew());
  EXPECT_FALSE(sheet->Modified());
  const auto entries = ReadArchive(sheet->ArchiveFileName());
  EXPECT_EQ(EntryNames(entries),
            (QStringList{"version", "config.json", "1_7.json", "1.linebuf", "0.linebuf"}));
  EXPECT_EQ(entries[0].Data, VersionBytes(2));
  const auto tile = sketra::bmp::DecodeBmp32(entries[4].Data);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->size(), QSize(128, 128));
  // Only the archive is left behind, no loose files.
  EXPECT_EQ(FilesBelow(ProjectFolder()), QStringList{"11.zip"});
}

TEST_F(SheetArchiveTest, FailedUploadKeepsModifiedAndNew) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Ellipse);
  sheet->SetModified(true);
  sheet->Config()->SetIsNew(true);
  FCloud.UploadResult = false;
  EXPECT_FALSE(sheet->SaveConfig());
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(sheet->Config()->IsNew());
}

TEST_F(SheetArchiveTest, EmptySheetStillGetsVersionAndPenStyle) {
  TSketraLayer* sheet = NewSheet(11);
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  EXPECT_EQ(EntryNames(ReadArchive(sheet->ArchiveFileName())), (QStringList{"version", "config.json"}));
}

TEST_F(SheetArchiveTest, TwoPicturesOfTheSameFileShareTheDigestName) {
  TSketraLayer* sheet = NewSheet(11);
  const QString file = WritePicture(QStringLiteral("shot.png"), 0xFF00FF00u);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString digest =
      QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
  for (int i = 0; i < 2; ++i)
    static_cast<T2DPictureItem*>(sheet->CreateDrawObject(DS_Picture))->SetFileName(file);
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  const auto entries = ReadArchive(sheet->ArchiveFileName());
  const QString stored = digest + QStringLiteral(".png");
  // One entry serves both items: a ZIP cannot hold two entries of one name.
  EXPECT_EQ(EntryNames(entries), (QStringList{"version", "config.json", stored, "1_14.json", "2_14.json"}));
  EXPECT_TRUE(entries[4].Data.contains(("\"filename\":\"" + stored + "\"").toUtf8()));
  EXPECT_TRUE(entries[3].Data.contains(("\"filename\":\"" + stored + "\"").toUtf8()))
      << entries[3].Data.toStdString();
  // The picture is copied under its digest and stays in the project folder.
  EXPECT_TRUE(QFileInfo::exists(ProjectFolder() + stored));
  EXPECT_EQ(static_cast<T2DPictureItem*>(sheet->DrawObjectList().First())->FileName(),
            ProjectFolder() + stored);
}

TEST_F(SheetArchiveTest, ItemsNamingOneMediaFileShareItsDataUntilOneChangesIt) {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
  const QByteArray sound(16192, '\x3c');
  constexpr int kEach = 8;
  std::vector<TArchiveEntry> entries{{"version", VersionBytes(2)}, {"shared.png", png}, {"0.audio", sound}};
  for (int n = 0; n < kEach; ++n) {
    entries.push_back({QStringLiteral("%1_14.json").arg(2 * n + 1),
                       QStringLiteral(R"({"filename":"shared.png","left":%1,"top":0,"right":%2,"bottom":10})")
                           .arg(n * 30)
                           .arg(n * 30 + 20)
                           .toUtf8()});
    entries.push_back({QStringLiteral("%1_13.json").arg(2 * n + 2),
                       QStringLiteral(R"({"filename":"0.audio","left":%1,"top":50})").arg(n * 30).toUtf8()});
  }
  TSketraLayer* sheet = NewSheet(11);
  WriteArchive(sheet->ArchiveFileName(), entries);
  sheet->LoadConfig();
  EXPECT_TRUE(sheet->LoadReport().isEmpty()) << sheet->LoadReport().join('\n').toStdString();
  std::vector<T2DPictureItem*> pictures;
  std::vector<T2DAudioItem*> notes;
  for (int i = 0; i < sheet->DrawObjectList().Count(); ++i) {
    if (auto* picture = dynamic_cast<T2DPictureItem*>(sheet->DrawObjectList()[i]))
      pictures.push_back(picture);
    if (auto* note = dynamic_cast<T2DAudioItem*>(sheet->DrawObjectList()[i])) notes.push_back(note);
  }
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kEach));
  ASSERT_EQ(notes.size(), static_cast<size_t>(kEach));
  // One buffer each for the file's pixels, the drawn bitmap and the sound, however many items name them.
  const TPicture& first = *pictures[0]->Picture();
  EXPECT_EQ(first.Image.pixel(3, 3), 0xFF336699u);
  EXPECT_EQ(notes[0]->Stream(), sound);
  for (int n = 1; n < kEach; ++n) {
    EXPECT_EQ(pictures[n]->Picture()->Image.constBits(), first.Image.constBits()) << n;
    EXPECT_EQ(pictures[n]->Bitmap().Image().constBits(), pictures[0]->Bitmap().Image().constBits()) << n;
    EXPECT_EQ(notes[n]->Stream().constData(), notes[0]->Stream().constData()) << n;
  }
  // A change to one is its own.
  pictures[0]->Picture()->Image.setPixel(3, 3, 0xFFFF0000u);
  QByteArray changed = notes[0]->Stream();
  changed[0] = 'x';
  notes[0]->SetStream(changed);
  for (int n = 1; n < kEach; ++n) {
    EXPECT_EQ(pictures[n]->Picture()->Image.pixel(3, 3), 0xFF336699u) << n;
    EXPECT_EQ(notes[n]->Stream(), sound) << n;
  }
  EXPECT_EQ(pictures[0]->Picture()->Image.pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(notes[0]->Stream()[0], 'x');
}

TEST_F(SheetArchiveTest, VoiceNoteIsStoredUnderItsLiveIndex) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Rectangle);
  sheet->CreateDrawObject(DS_Ellipse);
  auto voice = std::make_unique<TFakeVoiceItem>();
  voice->DrawStyte = DS_Audio;
  TFakeVoiceItem* raw = voice.get();
  sheet->AdoptDrawObject(std::move(voice));
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  const auto entries = ReadArchive(sheet->ArchiveFileName());
  EXPECT_EQ(EntryNames(entries),
            (QStringList{"version", "config.json", "1_7.json", "2_10.json", "2.audio", "3_13.json"}));
  EXPECT_EQ(entries[4].Data, QByteArray("AMR sound"));
  EXPECT_FALSE(raw->Playing);
  EXPECT_FALSE(QFileInfo::exists(ProjectFolder() + "2.audio"));
}

TEST_F(SheetArchiveTest, LoadingWithoutVersionRestoresItemsButNoInk) {
  TSketraLayer* source = NewSheet(11);
  source->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{10, 10, 60, 40});
  Stroke(source, {{20, 20}, {60, 60}});
  ASSERT_TRUE(source->WriteArchive(source->ArchiveFileName()));
  auto entries = ReadArchive(source->ArchiveFileName());
  entries.erase(entries.begin());  // no "version"
  auto panel = MakePanel();
  TSketraLayer* sheet = NewSheetOn(*panel, 11);
  QFile::remove(sheet->ArchiveFileName());
  WriteArchive(sheet->ArchiveFileName(), entries);
  sheet->LoadConfig();
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  EXPECT_EQ(sheet->DrawObjectList().First()->Location(), (TFloatRect{10, 10, 60, 40}));
  EXPECT_EQ(sheet->LineLayerCount(), 0);
  EXPECT_FALSE(sheet->CanUndo());
}

TEST_F(SheetArchiveTest, LoadingDeletesTheArchiveAndASecondLoadLeavesTheSheetEmpty) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Rectangle);
  Stroke(sheet, {{20, 20}, {60, 60}});
  ASSERT_TRUE(sheet->WriteArchive(sheet->ArchiveFileName()));
  sheet->LoadConfig();
  EXPECT_FALSE(QFileInfo::exists(sheet->ArchiveFileName()));
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
  ASSERT_NE(sheet->LineLayer(0), nullptr);
  EXPECT_NE(sheet->LineLayer(0)->Pixel(40, 40), 0u);
  EXPECT_TRUE(sheet->LoadReport().isEmpty()) << sheet->LoadReport().join('\n').toStdString();
  sheet->LoadConfig();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  EXPECT_EQ(sheet->LineLayerCount(), 0);
}

// The archive is read on another thread into a load that belongs to no sheet; attached later, the
// sheet is what loading it in place gives: the same items in the same order, ink, style and report.
TEST_F(SheetArchiveTest, ReadOnAWorkerThreadAndAttachedLaterIsTheSameAsALoad) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->PenStyte()->SetPenColor(PC_Blue);
  float y = 5;
  for (T2DDrawStyte kind : {DS_Rectangle, DS_Ellipse, DS_ColorText, DS_Arrow, DS_CloudRect}) {
    sheet->CreateDrawObject(kind)->SetLocation(TFloatRect{10, y, 90, y + 30});
    y += 20;
  }
  Stroke(sheet, {{10, 10}, {290, 190}});
  const QString archive = FTemp.filePath(QStringLiteral("sheet.zip"));
  ASSERT_TRUE(sheet->WriteArchive(archive));
  // An entry the loader reports, between items and tiles, keeps its place in the report.
  {
    std::vector<TArchiveEntry> entries = ReadArchive(archive);
    const auto firstTile = std::find_if(entries.begin(), entries.end(), [](const TArchiveEntry& AEntry) {
      return AEntry.Name.endsWith(QStringLiteral(".linebuf"));
    });
    entries.insert(firstTile, TArchiveEntry{QStringLiteral("9_99.json"), Json("{}")});
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(archive));
    for (const TArchiveEntry& e : entries) ASSERT_TRUE(zip.AddEntry(e.Name, e.Data));
    ASSERT_TRUE(zip.Close());
  }

  auto inPlace = MakePanel();
  TSketraLayer* loaded = NewSheetOn(*inPlace, 11);
  loaded->LoadArchive(archive, ProjectFolder());

  auto later = MakePanel();
  TSketraLayer* attached = NewSheetOn(*later, 11);
  const TSheetTileGrid grid = attached->TileGrid();
  EXPECT_EQ(grid.Columns(), attached->TileColumns());
  EXPECT_EQ(grid.Rows(), attached->TileRows());
  TSheetLoad load;
  std::thread reader([&] { load = TSheetLoad::Read(archive, ProjectFolder(), grid); });
  reader.join();
  EXPECT_EQ(attached->DrawObjectList().Count(), 0) << "reading changes no sheet";
  attached->AttachLoad(load);

  EXPECT_FALSE(loaded->LoadReport().isEmpty());
  EXPECT_EQ(attached->LoadReport(), loaded->LoadReport());
  EXPECT_EQ(attached->PenStyte()->PenColor(), PC_Blue);
  ASSERT_EQ(attached->DrawObjectList().Count(), sheet->DrawObjectList().Count());
  for (int i = 0; i < sheet->DrawObjectList().Count(); ++i) {
    EXPECT_EQ(attached->DrawObjectList()[i]->DrawStyte, sheet->DrawObjectList()[i]->DrawStyte) << i;
    EXPECT_EQ(attached->DrawObjectList()[i]->Location(), sheet->DrawObjectList()[i]->Location()) << i;
  }
  ASSERT_EQ(attached->LineLayerCount(), sheet->LineLayerCount());
  int tiles = 0;
  for (int i = 0; i < sheet->LineLayerCount(); ++i) {
    TInkLayer* want = sheet->LineLayer(i);
    TInkLayer* got = attached->LineLayer(i);
    ASSERT_EQ(got == nullptr, want == nullptr || !want->AnyInk()) << i;
    if (got == nullptr) continue;
    ++tiles;
    EXPECT_EQ(got->ToImage(), want->ToImage()) << i;
    EXPECT_EQ(got->LayerCollection(), &later->Layers()) << i;
  }
  EXPECT_GE(tiles, 2);
  EXPECT_EQ(attached->CommandCount(), 0) << "what is loaded is nobody's change to undo";
}

// Ink read for one picture cannot land on a sheet that lies on another: it is reported and skipped.
TEST_F(SheetArchiveTest, InkReadForAnotherPictureIsReportedAndSkipped) {
  // The last column of tiles of a 300 px wide picture is 44 px wide; on a 500 px one it is full.
  TSketraLayer* sheet = NewSheet(11);
  Stroke(sheet, {{260, 10}, {290, 60}});
  ASSERT_NE(sheet->LineLayer(2), nullptr);
  ASSERT_EQ(sheet->LineLayer(2)->Width(), 44);
  const QString archive = FTemp.filePath(QStringLiteral("sheet.zip"));
  ASSERT_TRUE(sheet->WriteArchive(archive));
  TSheetLoad load = TSheetLoad::Read(archive, ProjectFolder(), sheet->TileGrid());

  auto other = MakePanel(500, 400);
  TSketraLayer* attached = NewSheetOn(*other, 11);
  attached->AttachLoad(load);
  for (int i = 0; i < attached->LineLayerCount(); ++i) EXPECT_EQ(attached->LineLayer(i), nullptr) << i;
  EXPECT_FALSE(attached->LoadReport().filter(QStringLiteral(".linebuf")).isEmpty())
      << attached->LoadReport().join('\n').toStdString();
}

TEST_F(SheetArchiveTest, RoundTripOfEveryItemKindAndInkOnSeveralTiles) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->PenStyte()->SetPenColor(PC_Green);
  const QString picture = WritePicture(QStringLiteral("photo.png"), 0xFF336699u);
  float y = 5;
  for (T2DDrawStyte kind :
       {DS_Straight, DS_Arrow, DS_Rectangle, DS_RoundRect, DS_CloudRect, DS_Ellipse, DS_Text, DS_ColorText,
        DS_Picture, DS_AffineLine, DS_TextRoundRect, DS_TextEllipse}) {
    T2DDrawObjectItem* item = sheet->CreateDrawObject(kind);
    ASSERT_NE(item, nullptr) << kind;
    item->SetLocation(TFloatRect{10, y, 90, y + 30});
    if (auto* text = dynamic_cast<T2DTextItem*>(item)) text->SetText(QStringLiteral("注释 %1").arg(kind));
    if (auto* pic = dynamic_cast<T2DPictureItem*>(item)) pic->SetFileName(picture);
    y += 12;
  }
  Stroke(sheet, {{10, 10}, {290, 190}});
  Stroke(sheet, {{290, 10}, {10, 190}});
  const QString first = FTemp.filePath(QStringLiteral("first.zip"));
  ASSERT_TRUE(sheet->WriteArchive(first));

  auto panel = MakePanel();
  TSketraLayer* fresh = NewSheetOn(*panel, 11);
  fresh->LoadArchive(first, ProjectFolder());
  EXPECT_TRUE(fresh->LoadReport().isEmpty()) << fresh->LoadReport().join('\n').toStdString();
  EXPECT_EQ(fresh->DrawObjectList().Count(), 12);
  EXPECT_EQ(fresh->PenStyte()->PenColor(), PC_Green);
  const QString second = FTemp.filePath(QStringLiteral("second.zip"));
  ASSERT_TRUE(fresh->WriteArchive(second));

  const auto a = ReadArchive(first);
  const auto b = ReadArchive(second);
  ASSERT_EQ(EntryNames(a), EntryNames(b));
  EXPECT_GE(EntryNames(a).filter(QStringLiteral(".linebuf")).size(), 4);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Data, b[i].Data) << a[i].Name.toStdString();
}

class MalformedArchiveTest : public SheetArchiveTest {
 protected:
  // Loads the entries into sheet 11 and checks that nothing appeared outside the project folder.
  TSketraLayer* Load(const std::vector<TArchiveEntry>& AEntries, const QStringList& ASymlinks = {}) {
    TSketraLayer* sheet = NewSheet(11);
    WriteArchive(sheet->ArchiveFileName(), AEntries, ASymlinks);
    const QStringList outsideBefore = FilesBelow(FTemp.path()).filter(QRegularExpression("^(?!appdata/)"));
    sheet->LoadConfig();
    EXPECT_FALSE(QFileInfo::exists(sheet->ArchiveFileName()));
    EXPECT_EQ(FilesBelow(FTemp.path()).filter(QRegularExpression("^(?!appdata/)")), outsideBefore);
    return sheet;
  }
};

TEST_F(MalformedArchiveTest, UnsafeNamesAreSkippedAndNothingLeavesTheFolder) {
  std::vector<TArchiveEntry> entries{{"version", VersionBytes(2)},
                                     {"../evil.txt", "x"},
                                     {"../../../outside.png", "x"},
                                     {"/tmp/absolute-sketra-test.png", "x"},
                                     {"sub/dir.png", "x"},
                                     {"C:\\windows.png", "x"},
                                     {"12.zip", "other sheet"},
                                     {"paper.ini", "[x]"},
                                     {"link.png", "/etc/passwd"},
                                     {"fine.png", "data"},
                                     {"1_7.json", Json("{\"Left\":1,\"Top\":2,\"Right\":30,\"Bottom\":40}")}};
  TSketraLayer* sheet = Load(entries, {"link.png"});
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
  EXPECT_TRUE(QFileInfo::exists(ProjectFolder() + "fine.png"));
  for (const char* name : {"link.png", "12.zip", "paper.ini", "evil.txt"})
    EXPECT_FALSE(QFileInfo::exists(ProjectFolder() + name)) << name;
  EXPECT_FALSE(QFileInfo::exists("/tmp/absolute-sketra-test.png"));
  EXPECT_GE(sheet->LoadReport().size(), 8);
}

TEST_F(MalformedArchiveTest, ItemFileNamesThatLeaveTheFolderAreRefused) {
  const QString outside = FTemp.filePath(QStringLiteral("secret.png"));
  QImage(4, 4, QImage::Format_ARGB32).save(outside, "PNG");
  const QByteArray json =
      "{\"FileName\":\"../../../secret.png\",\"Left\":0,\"Top\":0,\"Right\":10,\"Bottom\":10}";
  TSketraLayer* sheet = Load({{"version", VersionBytes(2)}, {"1_14.json", json}});
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  auto* picture = static_cast<T2DPictureItem*>(sheet->DrawObjectList().First());
  EXPECT_FALSE(picture->FileName().contains(QStringLiteral("secret")));
  EXPECT_EQ(picture->DefaultWidth(), 0);
}

TEST_F(MalformedArchiveTest, ZipBombEntriesAreSkipped) {
  const QByteArray huge(65 * 1024 * 1024, '\0');  // inflates past the item file limit
  TSketraLayer* sheet = Load({{"version", VersionBytes(2)},
                              {"1_7.json", huge},
                              {"0.linebuf", huge},
                              {"2_10.json", Json("{\"Left\":1,\"Top\":2,\"Right\":30,\"Bottom\":40}")}});
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
  EXPECT_EQ(sheet->LineLayerCount(), 0);
}

TEST_F(MalformedArchiveTest, GarbageJsonAndWrongBitmapsLoadWhatTheyCan) {
  QImage wrongSize(10, 10, QImage::Format_ARGB32);
  wrongSize.fill(kInk);
  QImage right(128, 72, QImage::Format_ARGB32);  // the tile of column 0, row 1
  right.fill(0);
  right.setPixel(5, 5, kInk);
  TSketraLayer* sheet = Load({{"version", VersionBytes(2)},
                              {"config.json", "not json"},
                              {"1_7.json", "{{{{ garbage"},
                              {"2_7.json", "[1,2,3]"},
                              {"3_6.json", "{}"},
                              {"4_99.json", "{}"},
                              {"x_abc.json", "{}"},
                              {"5_10.json", Json("{\"Left\":1,\"Top\":2,\"Right\":30,\"Bottom\":40}")},
                              {"6_13.json", Json("{\"Left\":1,\"Top\":2,\"filename\":\"6.audio\"}")},
                              {"0.linebuf", sketra::bmp::EncodeBmp32(wrongSize)},
                              {"1.linebuf", "BMgarbage"},
                              {"999999999.linebuf", sketra::bmp::EncodeBmp32(right)},
                              {"-1.linebuf", sketra::bmp::EncodeBmp32(right)},
                              {"3.linebuf", sketra::bmp::EncodeBmp32(right)}});
  // The voice note loads without its sound file: an empty note.
  ASSERT_EQ(sheet->DrawObjectList().Count(), 2);
  EXPECT_EQ(sheet->DrawObjectList().First()->DrawStyte, DS_Ellipse);
  EXPECT_EQ(sheet->DrawObjectList()[1]->DrawStyte, DS_Audio);
  EXPECT_EQ(sheet->LineLayer(0), nullptr);
  EXPECT_EQ(sheet->LineLayer(1), nullptr);
  ASSERT_NE(sheet->LineLayer(3), nullptr);
  EXPECT_EQ(sheet->LineLayer(3)->Pixel(5, 5), kInk);
  EXPECT_GE(sheet->LoadReport().size(), 9);
}

TEST_F(MalformedArchiveTest, ItemsOutsideTheDrawableRangeAreSkippedWithAReportLine) {
  struct Case {
    const char* Entry;
    const char* Json;
    const char* Field;  // empty: the item loads; "*": skipped for whatever reason
  };
  const Case cases[] = {
      // A cloud as wide as int allows once overflowed its point count and wrote past its outline.
      {"1_9.json",
       R"({"thickness":2,"pencolor":"4294901760","left":0,"top":0,"right":2147483647,)"
       R"("bottom":2147483647,"angle":0})",
       "Right 2147483647"},
      {"2_9.json", R"({"left":0,"top":0,"right":100000000,"bottom":100000000})", "Right 100000000"},
      {"3_17.json", R"({"left":-100000000,"top":0,"right":0,"bottom":50})", "Left -100000000"},
      {"4_12.json", R"({"left":0,"top":0,"right":2000000000,"bottom":50})", "Right 2000000000"},
      {"5_16.json", R"({"left":0,"top":0,"right":20,"bottom":2000000000})", "Bottom 2000000000"},
      {"6_7.json",
       R"({"thickness":100,"left":-1000000,"top":-1000000,"right":1000000,"bottom":1000000,"angle":-2147483648})",
       ""},
      {"7_10.json", R"({"thickness":101,"left":0,"top":0,"right":10,"bottom":10})", "Thickness 101"},
      {"8_8.json", R"({"thickness":-3,"left":0,"top":0,"right":10,"bottom":10})", "Thickness -3"},
      {"9_15.json",
       R"({"left":0,"top":0,"right":10,"bottom":10,"offsetx":2000000,"offsety":-2000000,"basewidth":2000000,)"
       R"("baseheight":10,"pointlist":"{\"collearray\":[{\"x\":1000000,\"y\":-1000000},{\"x\":0,\"y\":0}]}"})",
       ""},
      {"10_15.json", R"({"left":0,"top":0,"right":10,"bottom":10,"offsety":2000001})", "OffsetY 2000001"},
      {"11_15.json", R"({"left":0,"top":0,"right":10,"bottom":10,"baseheight":-2000001})",
       "BaseHeight -2000001"},
      {"12_15.json",
       R"({"left":0,"top":0,"right":10,"bottom":10,)"
       R"("pointlist":"{\"collearray\":[{\"x\":0,\"y\":0},{\"x\":-1000001,\"y\":0}]}"})",
       "PointList X -1000001"},
      // Too large for a float: never an infinity on the item (the reason may be the reader's).
      {"13_15.json", R"({"left":0,"top":0,"right":10,"bottom":10,"offsetx":1e39})", "*"},
      {"14_14.json", R"({"left":0,"top":0,"right":10,"bottom":10,"width":2000001})", "Width 2000001"},
      {"15_11.json", R"({"left":0,"top":0,"right":10,"bottom":10,"height":-1e39})", "*"},
      {"16_13.json", R"({"left":1000001,"top":0,"filename":"16.audio"})", "Left 1000001"},
      {"17_5.json", R"({"left":5,"top":1000000,"right":-1000000,"bottom":0})", ""},
  };
  std::vector<TArchiveEntry> entries{{"version", VersionBytes(2)}};
  for (const Case& c : cases) entries.push_back({c.Entry, Json(c.Json)});
  TSketraLayer* sheet = Load(entries);
  int kept = 0;
  for (const Case& c : cases) {
    const QStringList lines = sheet->LoadReport().filter(QString::fromUtf8(c.Entry) + ":");
    if (*c.Field == '\0') {
      ++kept;
      EXPECT_TRUE(lines.isEmpty()) << c.Entry << ": " << lines.join('\n').toStdString();
      continue;
    }
    if (*c.Field == '*') {
      EXPECT_EQ(lines.size(), 1) << c.Entry << ": " << sheet->LoadReport().join('\n').toStdString();
      continue;
    }
    const QString expected = QStringLiteral("%1: item outside the drawable range (%2), skipped")
                                 .arg(QString::fromUtf8(c.Entry), QString::fromUtf8(c.Field));
    EXPECT_EQ(lines, QStringList{expected}) << sheet->LoadReport().join('\n').toStdString();
  }
  EXPECT_EQ(sheet->DrawObjectList().Count(), kept);
  // What loaded paints; nothing refused is drawn.
  TBitmap32 view(300, 200);
  for (int i = 0; i < sheet->DrawObjectList().Count(); ++i) sheet->DrawObjectList()[i]->Paint(view);
}

TEST_F(MalformedArchiveTest, LoadingInAnOpenEditorRecordsNoUndoSteps) {
  // A sheet reloaded while the editor runs: what it loads, or refuses, is nobody's change to undo.
  FPanel->SetInited();
  std::vector<TArchiveEntry> entries{
      {"version", VersionBytes(2)},
      {"1_7.json", Json(R"({"left":10,"top":10,"right":60,"bottom":40})")},
      {"2_9.json", Json(R"({"left":0,"top":0,"right":2147483647,"bottom":2147483647})")},
      {"3_10.json", Json(R"({"left":20,"top":20,"right":90,"bottom":70})")},
  };
  TSketraLayer* sheet = Load(entries);
  ASSERT_TRUE(sheet->CanEdit());
  ASSERT_EQ(sheet->DrawObjectList().Count(), 2);
  EXPECT_EQ(sheet->LoadReport().size(), 1);
  EXPECT_FALSE(sheet->CanUndo());
  EXPECT_EQ(sheet->CommandCount(), 0);
  sheet->Undo();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);
  // Drawing afterwards is undoable as ever.
  sheet->CreateDrawObject(DS_Ellipse);
  EXPECT_TRUE(sheet->CanUndo());
  sheet->Undo();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);
}

TEST_F(MalformedArchiveTest, TruncatedOrNonZipArchivesLoadNothingAndAreDeleted) {
  TSketraLayer* source = NewSheet(11);
  source->CreateDrawObject(DS_Rectangle);
  Stroke(source, {{20, 20}, {60, 60}});
  ASSERT_TRUE(source->WriteArchive(source->ArchiveFileName()));
  QFile file(source->ArchiveFileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  for (const QByteArray& cut : {whole.left(whole.size() / 2), whole.left(whole.size() - 30),
                                QByteArray("PK\3\4junk"), QByteArray()}) {
    auto panel = MakePanel();
    TSketraLayer* sheet = NewSheetOn(*panel, 11);
    QFile out(sheet->ArchiveFileName());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(cut);
    out.close();
    sheet->LoadConfig();
    EXPECT_FALSE(QFileInfo::exists(sheet->ArchiveFileName()));
    EXPECT_FALSE(sheet->LoadReport().isEmpty());
  }
}

// Ink tiles are saved and loaded row by row from their 64 x 64 blocks; these cases put ink where the
// block and row arithmetic can go wrong.
class InkTileStreamingTest : public SheetArchiveTest {
 protected:
  // Loads the entries into a fresh sheet of a 300 x 200 picture with tiles of ATileSize.
  TSketraLayer* LoadOnFreshPanel(const std::vector<TArchiveEntry>& AEntries, quint32 ATileSize = 128) {
    FFresh = MakePanel();
    LineTileSize = ATileSize;
    TSketraLayer* sheet = NewSheetOn(*FFresh, 11);
    WriteArchive(sheet->ArchiveFileName(), AEntries);
    sheet->LoadConfig();
    return sheet;
  }
  std::unique_ptr<T2DDrawPanel> FFresh;
};

TEST_F(InkTileStreamingTest, InkAtTheFarEdgesOfOddSizedTilesSurvivesLoadAndSave) {
  const struct {
    const char* Name;
    quint32 TileSize;
    int Index;
    QSize Size;
    int Blocks;  // blocks holding the ink below
  } cases[] = {
      {"one tile of the whole picture, last block 44 x 8", 300, 0, {300, 200}, 4},
      {"edge tile of 44 x 72", 128, 5, {44, 72}, 2},
      {"full tile", 128, 0, {128, 128}, 4},
  };
  for (const auto& c : cases) {
    const int w = c.Size.width();
    const int h = c.Size.height();
    QImage ink(c.Size, QImage::Format_ARGB32);
    ink.fill(0);
    ink.setPixel(w - 1, h - 1, kInk);  // last row, last column
    ink.setPixel(w - 1, 0, 0xFF00FF00u);
    ink.setPixel(0, h - 1, 0xFFFF0000u);
    ink.setPixel(0, 0, 0x00FFFFFFu);  // alpha 0: shows as nothing, still ink
    TSketraLayer* sheet =
        LoadOnFreshPanel({{"version", VersionBytes(2)},
                          {QString::number(c.Index) + ".linebuf", sketra::bmp::EncodeBmp32(ink)}},
                         c.TileSize);
    EXPECT_TRUE(sheet->LoadReport().isEmpty()) << c.Name << sheet->LoadReport().join('\n').toStdString();
    TInkLayer* layer = sheet->LineLayer(c.Index);
    ASSERT_NE(layer, nullptr) << c.Name;
    ASSERT_EQ(QSize(layer->Width(), layer->Height()), c.Size) << c.Name;
    EXPECT_EQ(layer->ToImage(), ink) << c.Name;
    EXPECT_EQ(layer->BlockCount(), c.Blocks) << c.Name;

    const QString again = FTemp.filePath(QStringLiteral("again.zip"));
    ASSERT_TRUE(sheet->WriteArchive(again)) << c.Name;
    const auto entries = ReadArchive(again);
    ASSERT_EQ(EntryNames(entries),
              (QStringList{"version", "config.json", QString::number(c.Index) + ".linebuf"}))
        << c.Name;
    EXPECT_EQ(entries[2].Data, sketra::bmp::EncodeBmp32(ink)) << c.Name;
  }
}

// Offsets of an entry's compressed data in an archive written by WriteArchive (no data descriptors).
std::pair<qsizetype, qsizetype> CompressedData(const QByteArray& AArchive, const QByteArray& AName) {
  const qsizetype name = AArchive.indexOf(AName);
  const qsizetype header = name - 30;
  const auto compressed = qFromLittleEndian<quint32>(AArchive.constData() + header + 18);
  const auto extra = qFromLittleEndian<quint16>(AArchive.constData() + header + 28);
  return {name + AName.size() + extra, static_cast<qsizetype>(compressed)};
}

TEST_F(InkTileStreamingTest, ATileCutShortOrDamagedIsSkippedWholeAndTheRestLoads) {
  QImage ink(44, 72, QImage::Format_ARGB32);  // tile 5
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x)
      ink.setPixel(x, y, 0xFF000000u | static_cast<quint32>(x * 7919 + y * 104729));
  const QByteArray good = sketra::bmp::EncodeBmp32(ink);
  QImage rgb(44, 72, QImage::Format_RGB32);
  rgb.fill(Qt::blue);
  QByteArray qtBmp;
  QBuffer buffer(&qtBmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(rgb.save(&buffer, "BMP"));
  QImage first(128, 128, QImage::Format_ARGB32);
  first.fill(0);
  first.setPixel(3, 4, kInk);
  const struct {
    const char* Name;
    QByteArray Tile;
    bool DamageCompressed;
  } cases[] = {
      {"cut in the middle of a row", good.left(122 + 44 * 4 * 10 + 6), false},
      {"cut inside the header", good.left(40), false},
      {"one row missing", good.left(good.size() - 44 * 4), false},
      {"written by Qt, 24 bits", qtBmp, false},
      {"compressed data damaged", good, true},
  };
  for (const auto& c : cases) {
    const std::vector<TArchiveEntry> entries{
        {"version", VersionBytes(2)},
        {"5.linebuf", c.Tile},
        {"0.linebuf", sketra::bmp::EncodeBmp32(first)},
        {"1_7.json", Json("{\"Left\":1,\"Top\":2,\"Right\":30,\"Bottom\":40}")}};
    FFresh = MakePanel();
    TSketraLayer* sheet = NewSheetOn(*FFresh, 11);
    WriteArchive(sheet->ArchiveFileName(), entries);
    if (c.DamageCompressed) {
      QFile file(sheet->ArchiveFileName());
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      const auto [at, size] = CompressedData(bytes, "5.linebuf");
      ASSERT_GT(size, 100);
      for (qsizetype i = at + size / 2; i < at + size / 2 + 8; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
      file.seek(0);
      file.write(bytes);
      file.close();
    }
    sheet->LoadConfig();
    EXPECT_EQ(sheet->LineLayer(5), nullptr) << c.Name;
    ASSERT_NE(sheet->LineLayer(0), nullptr) << c.Name;
    EXPECT_EQ(sheet->LineLayer(0)->Pixel(3, 4), kInk) << c.Name;
    EXPECT_EQ(sheet->DrawObjectList().Count(), 1) << c.Name;
    EXPECT_EQ(sheet->LoadReport().filter(QStringLiteral("5.linebuf")).size(), 1)
        << c.Name << sheet->LoadReport().join('\n').toStdString();
  }
}

// Gives its bytes in uneven pieces, or fails part-way.
class TPieceProducer : public TZipArchive::TEntryProducer {
 public:
  TPieceProducer(QByteArray AData, qint64 AFailAt = -1) : FData(std::move(AData)), FFailAt(AFailAt) {}
  qint64 Size() const override { return FData.size(); }
  void Rewind() override { FAt = 0; }
  qint64 Read(char* ABuffer, qint64 AMaxLength) override {
    if (FFailAt >= 0 && FAt >= FFailAt) return -1;
    const qint64 n = std::min({AMaxLength, FData.size() - FAt, qint64{1 + FAt % 977}});
    std::memcpy(ABuffer, FData.constData() + FAt, static_cast<size_t>(n));
    FAt += n;
    return n;
  }

 private:
  QByteArray FData;
  qint64 FFailAt;
  qint64 FAt = 0;
};

TEST(ZipStreamedEntryTest, AStreamedEntryMakesTheSameArchiveAsTheSameBytesInMemory) {
  QTemporaryDir dir;
  QByteArray big;
  for (int i = 0; i < 300000; ++i) big.append(static_cast<char>((i * 31) % 251 < 200 ? 0 : i % 256));
  const std::vector<TArchiveEntry> entries{{"a.linebuf", big}, {"empty", QByteArray()}, {"small", "abc"}};
  auto write = [&](const QString& AName, bool AStreamed) {
    TZipArchive zip;
    EXPECT_TRUE(zip.OpenForWrite(AName));
    for (const auto& e : entries)
      EXPECT_TRUE(AStreamed ? zip.AddEntry(e.Name, std::make_unique<TPieceProducer>(e.Data))
                            : zip.AddEntry(e.Name, e.Data));
    EXPECT_TRUE(zip.Close()) << zip.LastError().toStdString();
    QFile file(AName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  // Entries carry the time they were added; a pair written across a 2-second step is written again.
  QByteArray inMemory, streamed;
  for (int attempt = 0; attempt < 3 && (attempt == 0 || inMemory != streamed); ++attempt) {
    inMemory = write(dir.filePath("memory.zip"), false);
    streamed = write(dir.filePath("streamed.zip"), true);
  }
  EXPECT_EQ(inMemory, streamed);
  const auto back = ReadArchive(dir.filePath("streamed.zip"));
  ASSERT_EQ(EntryNames(back), EntryNames(entries));
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].Data, entries[i].Data);
}

TEST(ZipStreamedEntryTest, AProducerThatFailsFailsTheArchiveAndLeavesNoFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("failed.zip");
  TZipArchive zip;
  ASSERT_TRUE(zip.OpenForWrite(name));
  ASSERT_TRUE(zip.AddEntry("version", QByteArray("\2\0\0\0", 4)));
  ASSERT_TRUE(zip.AddEntry("0.linebuf", std::make_unique<TPieceProducer>(QByteArray(100000, 'x'), 5000)));
  EXPECT_FALSE(zip.Close());
  EXPECT_FALSE(zip.LastError().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(name));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(ZipStreamedEntryTest, AFailedWriteKeepsThePreviousArchiveWhole) {
  QTemporaryDir dir;
  const QString name = dir.filePath("1.zip");
  {
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(name));
    ASSERT_TRUE(zip.AddEntry("version", QByteArray("\2\0\0\0", 4)));
    ASSERT_TRUE(zip.AddEntry("first", QByteArray("the saved work")));
    ASSERT_TRUE(zip.Close()) << zip.LastError().toStdString();
  }
  QFile saved(name);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray before = saved.readAll();
  saved.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.zip"});

  // The next write breaks off: the archive on disk is still the previous one, and nothing else is left.
  {
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(name));
    ASSERT_TRUE(zip.AddEntry("version", QByteArray("\2\0\0\0", 4)));
    ASSERT_TRUE(zip.AddEntry("0.linebuf", std::make_unique<TPieceProducer>(QByteArray(100000, 'x'), 5000)));
    EXPECT_FALSE(zip.Close());
  }
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), before);
  saved.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.zip"});

  // An archive dropped unfinished leaves the previous one too.
  {
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(name));
    ASSERT_TRUE(zip.AddEntry("other", QByteArray("half")));
  }
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), before);
  saved.close();

  // A complete write replaces it.
  {
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(name));
    ASSERT_TRUE(zip.AddEntry("second", QByteArray("newer work")));
    ASSERT_TRUE(zip.Close()) << zip.LastError().toStdString();
  }
  const auto back = ReadArchive(name);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Data, QByteArray("newer work"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.zip"});
}

}  // namespace
