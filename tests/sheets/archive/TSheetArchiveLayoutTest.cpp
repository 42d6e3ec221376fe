#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "sheets/archive/TSheetArchiveLayout.h"

namespace {

using TKind = TSheetArchiveEntry::TKind;

const char* KindName(TKind AKind) {
  switch (AKind) {
    case TKind::VersionMark:
      return "version mark";
    case TKind::PenStyle:
      return "pen style";
    case TKind::Item:
      return "item";
    case TKind::Tile:
      return "tile";
    case TKind::Media:
      return "media";
  }
  return "?";
}

TEST(SheetArchiveLayout, ClassifiesEntryNamesGoodAndHostile) {
  const struct {
    const char* Name;
    TKind Kind;
    std::optional<int> ItemKind;
    bool KnownKind;
    std::optional<qint64> TileIndex;
  } cases[] = {
      {"version", TKind::VersionMark, {}, false, {}},
      {"VERSION", TKind::VersionMark, {}, false, {}},
      {"version.txt", TKind::Media, {}, false, {}},
      {"config.json", TKind::PenStyle, {}, false, {}},
      {"Config.JSON", TKind::PenStyle, {}, false, {}},
      {"1_7.json", TKind::Item, 7, true, {}},
      {"12_13.JSON", TKind::Item, 13, true, {}},
      {"3_17.json", TKind::Item, 17, true, {}},
      {"3_6.json", TKind::Item, 6, false, {}},  // the eraser is no item
      {"3_0.json", TKind::Item, 0, false, {}},
      {"4_99.json", TKind::Item, 99, false, {}},
      {"5_-4.json", TKind::Item, -4, false, {}},
      {"6_99999999999.json", TKind::Item, {}, false, {}},
      {"x_abc.json", TKind::Item, {}, false, {}},
      {"7.json", TKind::Item, {}, false, {}},
      {"a.b_7.json", TKind::Item, {}, false, {}},  // the dot comes before the underscore
      {"../1_7.json", TKind::Item, {}, false, {}},
      {"..\\config.json", TKind::Item, {}, false, {}},
      {"0.linebuf", TKind::Tile, {}, false, 0},
      {"17.LINEBUF", TKind::Tile, {}, false, 17},
      {"999999999.linebuf", TKind::Tile, {}, false, 999999999},
      {"-1.linebuf", TKind::Tile, {}, false, {}},
      {"abc.linebuf", TKind::Tile, {}, false, {}},
      {".linebuf", TKind::Tile, {}, false, {}},
      {"../0.linebuf", TKind::Tile, {}, false, {}},
      {"sub/3.linebuf", TKind::Tile, {}, false, {}},
      {"d41d8cd98f00b204e9800998ecf8427e.png", TKind::Media, {}, false, {}},
      {"2.audio", TKind::Media, {}, false, {}},
      {"linebuf", TKind::Media, {}, false, {}},
      {"1_7.json/", TKind::Media, {}, false, {}},
      {"/etc/passwd", TKind::Media, {}, false, {}},
      {"", TKind::Media, {}, false, {}},
  };
  for (const auto& c : cases) {
    const TSheetArchiveEntry entry = TSheetArchiveLayout::Classify(QString::fromUtf8(c.Name));
    EXPECT_STREQ(KindName(entry.Kind), KindName(c.Kind)) << c.Name;
    EXPECT_EQ(entry.ItemKind, c.ItemKind) << c.Name;
    EXPECT_EQ(entry.KnownKind, c.KnownKind) << c.Name;
    EXPECT_EQ(entry.TileIndex, c.TileIndex) << c.Name;
  }
}

TEST(SheetArchiveLayout, ItemKindsAreTheStoredDrawingKindsOnly) {
  for (int kind = -1; kind <= DS_TextEllipse + 1; ++kind) {
    const bool tool =
        kind == DS_None || kind == DS_Move || kind == DS_Handle || kind == DS_Pen || kind == DS_Eraser;
    const bool stored = kind >= DS_Straight && kind <= DS_TextEllipse && !tool;
    EXPECT_EQ(TSheetArchiveLayout::IsItemKind(kind), stored) << kind;
  }
  EXPECT_EQ(TSheetArchiveLayout::kItemKinds.size(), 13u);
}

TEST(SheetArchiveLayout, EachKindOfEntryHasItsOwnLimit) {
  constexpr qint64 kMB = 1024 * 1024;
  const struct {
    const char* Name;
    quint32 TileEdge;
    qint64 Limit;
  } cases[] = {
      {"version", 128, 1 * kMB},
      {"config.json", 128, 1 * kMB},
      {"1_7.json", 128, 1 * kMB},
      {"x.json", 128, 1 * kMB},
      {"0.linebuf", 128, 128 * 128 * 4 + 1024},
      {"0.linebuf", 300, 300 * 300 * 4 + 1024},
      {"junk.linebuf", 64, 64 * 64 * 4 + 1024},
      {"photo.png", 128, 256 * kMB},
      {"2.audio", 128, 256 * kMB},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSheetArchiveLayout::MaxEntrySize(TSheetArchiveLayout::Classify(c.Name), c.TileEdge), c.Limit)
        << c.Name << " " << c.TileEdge;
  EXPECT_EQ(TSheetArchiveLayout::kMaxSmallTotal, 64 * kMB);
  EXPECT_EQ(TSheetArchiveLayout::kMaxTotalExtracted, 1024 * kMB);
  EXPECT_EQ(TSheetArchiveLayout::kMaxEntries, 200000);
}

TEST(SheetArchiveLayout, OnlyTheFirstEntryNamedVersionStatesTheVersion) {
  const QByteArray two = TSheetArchiveLayout::VersionMarkBytes();
  EXPECT_EQ(two, QByteArray("\x02\x00\x00\x00", 4));
  const TSheetArchiveEntry version = TSheetArchiveLayout::Classify(QStringLiteral("version"));
  const struct {
    const char* What;
    qint64 Index;
    QString Name;
    QByteArray Data;
    std::optional<qint32> Mark;
  } cases[] = {
      {"first, version 2", 0, "version", two, 2},
      {"first, other version", 0, "Version", QByteArray("\x07\x00\x00\x00", 4), 7},
      {"longer than four bytes", 0, "version", two + "tail", 2},
      {"negative", 0, "version", QByteArray("\xff\xff\xff\xff", 4), -1},
      {"second entry", 1, "version", two, {}},
      {"three bytes", 0, "version", two.left(3), {}},
      {"empty", 0, "version", QByteArray(), {}},
      {"another name", 0, "config.json", two, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSheetArchiveLayout::VersionMark(c.Index, TSheetArchiveLayout::Classify(c.Name), c.Data),
              c.Mark)
        << c.What;
  EXPECT_EQ(TSheetArchiveLayout::VersionMark(0, version, two), TSheetArchiveLayout::kVersion);
}

}  // namespace
