#pragma once

#include <QString>
#include <QtGlobal>

#include "records/SketraEnums.h"

// Receives what TSheetArchiveReader finds in a sheet archive, in the archive's order, once the
// media are in the folder. Nothing reaches it that failed the reader's checks except as a report line.
class TSheetArchiveSink {
 public:
  virtual ~TSheetArchiveSink() = default;

  // Something skipped, refused or failed: one line of the load report.
  virtual void Report(const QString& AText) = 0;
  // The pen style's JSON; false when it cannot be read (the reader reports it).
  virtual bool PenStyle(const QString& AJson) = 0;
  // An item of a stored kind. Its file names are already bare names joined to the media folder, or
  // empty where they were refused.
  virtual void Item(T2DDrawStyte AKind, const QString& AJson, const QString& AEntry) = 0;

  // Whether the picture has a tile of this index; asked before the entry is read.
  virtual bool HasTile(qint64 AIndex) = 0;
  // The tile's header, before any row: false, with the reason in AWhy, refuses the tile.
  virtual bool BeginTile(qint64 AIndex, int AWidth, int AHeight, QString* AWhy) = 0;
  // One row of straight ARGB pixels, AY counted from the top, of the tile begun last.
  virtual void TileRow(int AY, const quint32* APixels) = 0;
  // Follows every BeginTile, whatever it answered: the whole tile arrived, or what came of it is to
  // be dropped.
  virtual void EndTile(qint64 AIndex, bool AComplete) = 0;
};
