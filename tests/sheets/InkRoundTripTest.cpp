#include <QFile>
#include <QImage>
#include <QRect>
#include <QtEndian>
#include <thread>
#include <vector>

#include "SheetTestSupport.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetLoad.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/Bmp32File.h"

namespace {

// Straight ARGB values that premultiplying changes (colour under alpha 0, low alpha, odd channels
// under partial alpha) beside ones it keeps.
constexpr quint32 kValues[] = {0x00FF0000u, 0x02123456u, 0xFF123456u, 0x80808080u, 0x01FFFFFFu,
                               0x00000001u, 0x03007500u, 0x7F007500u, 0xFEFFFFFFu, 0x10203040u,
                               0xFFFFFFFFu, 0x00000000u, 0x40FF0000u};
constexpr int kValueCount = static_cast<int>(std::size(kValues));

QByteArray VersionBytes() {
  QByteArray b(4, '\0');
  qToLittleEndian<qint32>(2, b.data());
  return b;
}

QByteArray TileBytes(const std::vector<TArchiveEntry>& AEntries, const QString& AName) {
  for (const TArchiveEntry& e : AEntries)
    if (e.Name == AName) return e.Data;
  return {};
}

// A sheet's ink of a 300 x 200 picture in 128-pixel tiles, loaded from an archive and saved again,
// drawn into and erased through the panel as the user does it.
class InkRoundTripTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel->TickCount = [this] { return FTick; };
    FPanel->SetInited();
    // Tile 0: every value of the table, spread over all four blocks.
    FMixed = QImage(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) FMixed.setPixel(x, y, kValues[(x * 7 + y * 3) % kValueCount]);
    // Tile 1: ink as this program draws it, which premultiplying keeps.
    FPlain = QImage(128, 128, QImage::Format_ARGB32);
    FPlain.fill(0);
    for (int x = 10; x < 90; ++x) {
      FPlain.setPixel(x, 40, 0xFF0000FFu);
      FPlain.setPixel(x, 41, 0x800000FFu);
    }
    // Tile 2 (44 px wide): nothing but colour under alpha 0, which shows as nothing and is still ink.
    FHidden = QImage(44, 128, QImage::Format_ARGB32);
    FHidden.fill(0);
    for (int y = 20; y < 60; ++y)
      for (int x = 4; x < 40; ++x) FHidden.setPixel(x, y, 0x00FF0000u);
    // Tiles highest index first, as a save writes them.
    FEntries = {{"version", VersionBytes()},
                {"2.linebuf", sketra::bmp::EncodeBmp32(FHidden)},
                {"1.linebuf", sketra::bmp::EncodeBmp32(FPlain)},
                {"0.linebuf", sketra::bmp::EncodeBmp32(FMixed)}};
  }

  TSketraLayer* Load(bool AOnAWorker) {
    TSketraLayer* sheet = NewSheet(11);
    WriteArchive(sheet->ArchiveFileName(), FEntries);
    if (!AOnAWorker) {
      sheet->LoadConfig();
    } else {
      TSheetLoad load;
      const TSheetTileGrid grid = sheet->TileGrid();
      const QString archive = sheet->ArchiveFileName();
      std::thread reader([&] { load = TSheetLoad::Read(archive, ProjectFolder(), grid); });
      reader.join();
      sheet->AttachLoad(load);
      QFile::remove(archive);
    }
    EXPECT_TRUE(sheet->LoadReport().isEmpty()) << sheet->LoadReport().join('\n').toStdString();
    return sheet;
  }

  // Saves the sheet as the editor does and gives the archive's tile entries back by name.
  std::vector<TArchiveEntry> Save(TSketraLayer* ASheet) {
    EXPECT_TRUE(ASheet->SaveConfig());
    return ReadArchive(ASheet->ArchiveFileName());
  }

  void Drag(const std::vector<QPoint>& APath) {
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, APath.front().x(), APath.front().y());
    for (size_t i = 1; i < APath.size(); ++i) {
      FTick += 10;
      FPanel->MouseMove(ssLeft, APath[i].x(), APath[i].y());
    }
    FPanel->MouseUp(TMouseButton::mbLeft, 0, APath.back().x(), APath.back().y());
  }

  quint32 FTick = 1000;
  QImage FMixed, FPlain, FHidden;
  std::vector<TArchiveEntry> FEntries;
};

TEST_F(InkRoundTripTest, LoadedAndSavedUntouchedEveryTileComesBackByteForByte) {
  for (const bool onAWorker : {false, true}) {
    SCOPED_TRACE(onAWorker ? "read on a worker thread, attached later" : "loaded in place");
    FPanel = MakePanel();
    FPanel->SetInited();
    TSketraLayer* sheet = Load(onAWorker);
    for (const auto& [index, image] : {std::pair{0, &FMixed}, {1, &FPlain}, {2, &FHidden}}) {
      const TInkLayer* tile = sheet->LineLayer(index);
      ASSERT_NE(tile, nullptr) << index;
      EXPECT_EQ(tile->ToImage(), *image) << index;
      EXPECT_EQ(tile->Pixel(1, 0), static_cast<TColor32>(image->pixel(1, 0))) << index;
    }
    EXPECT_FALSE(sheet->Modified());

    const auto saved = Save(sheet);
    QStringList tiles = EntryNames(saved).filter(QStringLiteral(".linebuf"));
    EXPECT_EQ(tiles, (QStringList{"2.linebuf", "1.linebuf", "0.linebuf"}));
    for (const QString& name : tiles)
      EXPECT_EQ(TileBytes(saved, name), TileBytes(FEntries, name)) << name.toStdString();

    // A draft of the same sheet holds the same bytes.
    const QString draft = FTemp.filePath(QStringLiteral("draft.zip"));
    ASSERT_TRUE(TSheetDraftSnapshot::Take(*sheet, TSheetDraftHeader{})->Write(draft));
    const auto drafted = ReadArchive(draft);
    for (const QString& name : tiles)
      EXPECT_EQ(TileBytes(drafted, name), TileBytes(FEntries, name)) << "draft " << name.toStdString();
  }
}

// Only blocks whose pixels premultiplying would change keep a second, exact copy: ink drawn here, its
// anti-aliased edges included, comes back from a save and a load without one.
TEST_F(InkRoundTripTest, OnlyBlocksThatPremultiplyingWouldChangeKeepAnExactCopy) {
  const size_t block = TInkLayer::kBlockSize * TInkLayer::kBlockSize * 4;
  TSketraLayer* loaded = Load(false);
  const TInkLayer* plain = loaded->LineLayer(1);
  const TInkLayer* mixed = loaded->LineLayer(0);
  ASSERT_EQ(plain->BlockCount(), 2);
  ASSERT_EQ(mixed->BlockCount(), 4);
  EXPECT_LT(plain->MemoryBytes(), 2 * block + block / 2);
  EXPECT_GE(mixed->MemoryBytes(), 8 * block);

  TSketraLayer* drawn = NewSheet(12);
  drawn->PenStyte()->SetPenColor(PC_Green);
  drawn->PenStyte()->SetPenThickness(PT_Three);
  FPanel->SetDrawStyte(DS_Pen);
  Drag({{10, 10}, {100, 37}, {180, 150}, {290, 20}});
  ASSERT_TRUE(drawn->SaveConfig());
  TSketraLayer* again = NewSheet(12);
  again->LoadConfig();
  int tiles = 0;
  for (int i = 0; i < again->LineLayerCount(); ++i) {
    const TInkLayer* tile = again->LineLayer(i);
    if (tile == nullptr) continue;
    ++tiles;
    EXPECT_EQ(tile->ToImage(), drawn->LineLayer(i)->ToImage()) << i;
    EXPECT_LT(tile->MemoryBytes(), static_cast<size_t>(tile->BlockCount()) * block + block / 2) << i;
  }
  EXPECT_GE(tiles, 3);
}

// Drawing or erasing changes the pixels under the pen or the eraser and nothing else of the tile;
// erasing colour under alpha 0 takes it out like any ink.
TEST_F(InkRoundTripTest, DrawingOrErasingInACornerKeepsEveryOtherPixel) {
  const struct {
    const char* Name;
    T2DDrawStyte Tool;
    std::vector<QPoint> Path;  // view points; the view shows the picture at 100 % from (0, 0)
    QRect Touched;             // picture pixels the gesture may change
    int Tile;
  } cases[] = {
      {"pen in the top-left corner",
       DS_Pen,
       {{6, 6}, {20, 6}, {30, 12}},
       QRect(QPoint(0, 0), QPoint(34, 16)),
       0},
      {"pen across a block's edge", DS_Pen, {{58, 90}, {70, 92}}, QRect(QPoint(54, 86), QPoint(74, 96)), 0},
      {"eraser in the bottom-right corner",
       DS_Eraser,
       {{120, 120}, {124, 110}},
       QRect(QPoint(110, 100), QPoint(127, 127)),
       0},
      {"eraser over colour under alpha 0",
       DS_Eraser,
       {{276, 40}},
       QRect(QPoint(266, 30), QPoint(286, 50)),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FPanel = MakePanel();
    FPanel->TickCount = [this] { return FTick; };
    FPanel->SetInited();
    TSketraLayer* sheet = Load(false);
    FPanel->SetDrawStyte(c.Tool);
    FTick += 100;
    Drag(c.Path);
    EXPECT_TRUE(sheet->Modified());

    const auto saved = Save(sheet);
    const QImage& before = c.Tile == 0 ? FMixed : FHidden;
    const QString name = QString::number(c.Tile) + QStringLiteral(".linebuf");
    const auto after = sketra::bmp::DecodeBmp32(TileBytes(saved, name));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), before.size());
    const QPoint origin(c.Tile * 128, 0);
    int changed = 0, outside = 0;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) {
        if (after->pixel(x, y) == before.pixel(x, y)) continue;
        ++changed;
        if (!c.Touched.contains(origin + QPoint(x, y))) {
          if (++outside <= 5)
            ADD_FAILURE() << "pixel " << x << "," << y << " changed from " << std::hex << before.pixel(x, y)
                          << " to " << after->pixel(x, y);
        }
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    if (c.Tool == DS_Eraser) {
      const QPoint p = c.Path.front() - origin;
      EXPECT_EQ(after->pixel(p), 0u);
    }
    // The tiles the gesture did not reach are as they were loaded.
    for (const QString& other :
         {QStringLiteral("0.linebuf"), QStringLiteral("1.linebuf"), QStringLiteral("2.linebuf")})
      if (other != name)
        EXPECT_EQ(TileBytes(saved, other), TileBytes(FEntries, other)) << other.toStdString();
  }
}

}  // namespace
