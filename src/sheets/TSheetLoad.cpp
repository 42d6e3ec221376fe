#include "sheets/TSheetLoad.h"

#include <algorithm>
#include <utility>

#include "sheets/TInkLayer.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TSheetArchiveReader.h"
#include "sheets/archive/TSheetArchiveSink.h"
#include "sheets/archive/TZipArchive.h"

int TSheetTileGrid::Columns() const {
  if (Edge == 0 || PictureWidth <= 0) return 0;
  return static_cast<int>((static_cast<qint64>(PictureWidth) + Edge - 1) / Edge);
}

int TSheetTileGrid::Rows() const {
  if (Edge == 0 || PictureHeight <= 0) return 0;
  return static_cast<int>((static_cast<qint64>(PictureHeight) + Edge - 1) / Edge);
}

int TSheetTileGrid::TileWidth(int AColumn) const {
  const qint64 t = Edge;
  return static_cast<int>(std::min((AColumn + 1) * t, static_cast<qint64>(PictureWidth)) - AColumn * t);
}

int TSheetTileGrid::TileHeight(int ARow) const {
  const qint64 t = Edge;
  return static_cast<int>(std::min((ARow + 1) * t, static_cast<qint64>(PictureHeight)) - ARow * t);
}

TSheetLoad::TSheetLoad() = default;
TSheetLoad::~TSheetLoad() = default;
TSheetLoad::TSheetLoad(TSheetLoad&&) noexcept = default;
TSheetLoad& TSheetLoad::operator=(TSheetLoad&&) noexcept = default;

// Keeps what the reader finds as steps; a tile is decoded into an ink layer of its own.
class TSheetLoad::TSink : public TSheetArchiveSink {
 public:
  explicit TSink(TSheetLoad& ALoad) : FLoad(ALoad) {}

  void Report(const QString& AText) override { FLoad.AddReport(AText); }
  bool PenStyle(const QString& AJson) override {
    // Read when the sheet takes the load: a style that cannot be read is reported in its place then.
    TStep step;
    step.Kind = TStep::TKind::PenStyle;
    step.Text = AJson;
    FLoad.FSteps.push_back(std::move(step));
    return true;
  }
  void Item(T2DDrawStyte AKind, const QString& AJson, const QString& AEntry) override {
    TStep step;
    step.Kind = TStep::TKind::Item;
    step.ItemKind = AKind;
    step.Text = AJson;
    step.Entry = AEntry;
    FLoad.FSteps.push_back(std::move(step));
  }
  bool HasTile(qint64 AIndex) override {
    const int columns = FLoad.FGrid.Columns();
    return columns > 0 && AIndex / columns < FLoad.FGrid.Rows();
  }
  bool BeginTile(qint64 AIndex, int AWidth, int AHeight, QString* AWhy) override {
    const int columns = FLoad.FGrid.Columns();
    const int rows = FLoad.FGrid.Rows();
    FTile.reset();
    if (columns <= 0 || AIndex < 0 || AIndex / columns >= rows) {
      *AWhy = QStringLiteral("no tile of the picture has that index");
      return false;
    }
    const int column = static_cast<int>(AIndex % columns);
    const int row = static_cast<int>(AIndex / columns);
    FTile = std::make_shared<TInkLayer>();
    FTile->SetSize(FLoad.FGrid.TileWidth(column), FLoad.FGrid.TileHeight(row));
    if (AWidth != FTile->Width() || AHeight != FTile->Height()) {
      *AWhy = QStringLiteral("%1 x %2 does not match the tile").arg(AWidth).arg(AHeight);
      return false;
    }
    return true;
  }
  void TileRow(int AY, const quint32* APixels) override { FTile->WriteRow(AY, APixels); }
  void EndTile(qint64 AIndex, bool AComplete) override {
    // A tile read in part is dropped whole, and so is what an earlier entry put at that index.
    if (FTile != nullptr) {
      TStep step;
      step.Kind = TStep::TKind::Tile;
      step.TileIndex = AIndex;
      if (AComplete) step.Ink = std::move(FTile);
      FLoad.FSteps.push_back(std::move(step));
    }
    FTile.reset();
  }

 private:
  TSheetLoad& FLoad;
  std::shared_ptr<TInkLayer> FTile;  // the tile being read
};

bool TSheetLoad::HasMedia(const QString& AArchiveName) {
  TZipArchive zip;
  if (!zip.OpenForRead(AArchiveName)) return false;
  const qint64 count = zip.EntryCount();
  for (qint64 n = 0; n < count; ++n) {
    const auto info = zip.Entry(n);
    if (info && TSheetArchiveLayout::Classify(info->Name).Kind == TSheetArchiveEntry::TKind::Media)
      return true;
  }
  return false;
}

void TSheetLoad::AddReport(const QString& AText) {
  TStep step;
  step.Kind = TStep::TKind::Report;
  step.Text = AText;
  FSteps.push_back(std::move(step));
}

TSheetLoad TSheetLoad::Read(const QString& AArchiveName, const QString& AFolder,
                            const TSheetTileGrid& AGrid) {
  TSheetLoad load;
  load.FGrid = AGrid;
  TSink sink(load);
  TSheetArchiveReader(AFolder, AGrid.Edge).Read(AArchiveName, sink);
  return load;
}
