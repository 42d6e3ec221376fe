#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "sheets/archive/TSheetArchiveLayout.h"

class TSheetArchiveSink;
class TZipArchive;

// Reads a sheet archive with every check that keeps a hostile archive inside the project folder and
// within its limits. First the media are written into the folder, so that items find their files;
// then the pen style, the ink tiles (streamed row by row) and the items go to the sink in the
// archive's order, and only when the archive's first entry marks version 2 are tiles taken.
class TSheetArchiveReader {
 public:
  // AFolder ends with a separator; ATileEdge, the edge of an ink tile in pixels, bounds a tile entry.
  TSheetArchiveReader(QString AFolder, quint32 ATileEdge);

  void Read(const QString& AArchiveName, TSheetArchiveSink& ASink);
  // What the last Read inflated, all entries together, and how much of it was JSON held at once.
  qint64 BytesRead() const { return FTotal; }
  qint64 SmallBytesHeld() const { return FSmall; }

 private:
  struct TKeptEntry {
    qint64 Index = 0;
    QString Name;
    TSheetArchiveEntry Entry;
    QByteArray Data;  // version mark, pen style and items; tiles are read when their turn comes
  };
  void ReadTile(TZipArchive& AZip, const TKeptEntry& AEntry, TSheetArchiveSink& ASink);
  void ReadItem(const TKeptEntry& AEntry, TSheetArchiveSink& ASink) const;

  QString FFolder;
  quint32 FTileEdge;
  qint64 FTotal = 0;  // bytes taken out so far
  qint64 FSmall = 0;  // bytes of JSON and the version mark held until the items are made
};
