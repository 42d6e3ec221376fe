#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "records/SketraEnums.h"

class TInkLayer;

// The ink tile grid of a picture: the tile edge and the picture's size, as a sheet over that
// picture cuts its ink.
struct TSheetTileGrid {
  quint32 Edge = 0;
  int PictureWidth = 0;
  int PictureHeight = 0;

  int Columns() const;
  int Rows() const;
  // The pixel size of the tile in that column and row (the last ones are cut at the picture's edge).
  int TileWidth(int AColumn) const;
  int TileHeight(int ARow) const;
};

// One sheet archive read into memory, apart from any sheet: the pen style, the items' JSON and the
// decoded ink tiles, with the load report's lines, all in the archive's order. Reading touches no
// sheet, panel or widget, so a worker thread can make it while the user-interface thread goes on;
// the sheet then takes it over in one short step (TSketraLayer::AttachLoad).
class TSheetLoad {
 public:
  TSheetLoad();
  ~TSheetLoad();
  TSheetLoad(TSheetLoad&&) noexcept;
  TSheetLoad& operator=(TSheetLoad&&) noexcept;

  // Reads AArchiveName, extracting media into AFolder (ending with a separator). Safe on any thread.
  static TSheetLoad Read(const QString& AArchiveName, const QString& AFolder, const TSheetTileGrid& AGrid);

  struct TStep {
    enum class TKind { Report, PenStyle, Item, Tile };
    TKind Kind = TKind::Report;
    T2DDrawStyte ItemKind = DS_Move;
    QString Text;   // the report line, the pen style's JSON or the item's JSON
    QString Entry;  // the item's entry name
    qint64 TileIndex = 0;
    // A complete tile, in no layer collection; null: the tile at that index is dropped.
    std::shared_ptr<TInkLayer> Ink;
  };
  const std::vector<TStep>& Steps() const { return FSteps; }
  // Whether the archive holds media files (pictures, sound) that reading it would write into the
  // folder; false when it cannot be opened.
  static bool HasMedia(const QString& AArchiveName);
  // One more line for the load report, after what was read.
  void AddReport(const QString& AText);
  const TSheetTileGrid& Grid() const { return FGrid; }

 private:
  class TSink;
  TSheetTileGrid FGrid;
  std::vector<TStep> FSteps;
};
