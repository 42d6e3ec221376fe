#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "records/SketraEnums.h"
#include "sheets/TInkLayer.h"

class TSheetArchiveWriter;
class TSketraLayer;

// What a sheet's archive holds, copied on the user-interface thread, cheaply: the pen style, the items'
// JSON and media, the ink as shared blocks. Writing it touches nothing of the sheet, so it may run on
// any thread while the sheet lives on (a save's worker, the drafts' writer).
class TSheetSnapshot {
 public:
  static std::shared_ptr<const TSheetSnapshot> Take(const TSketraLayer& ASheet);

  int ItemCount() const { return static_cast<int>(FItems.size()); }
  int TileCount() const { return static_cast<int>(FTiles.size()); }
  // Adds the entries in the archive's order: the pen style, each item after its media, the tiles.
  void AddTo(TSheetArchiveWriter& AWriter) const;
  // Writes an archive of the copy alone; false (and logged) when it could not be written, with the
  // system's error number in AErrno (0 when unknown). AWhy receives the reason in words for the user
  // when the archive was refused for holding more than its reader takes back (see
  // TSheetArchiveWriter::FailReason), and is emptied otherwise.
  bool WriteArchive(const QString& AArchiveName, int* AErrno = nullptr, QString* AWhy = nullptr) const;

 private:
  struct TItem {
    T2DDrawStyte Kind = DS_Move;
    QString Json;
    bool IsPicture = false;
    QString PictureFile;  // a picture item's file
    bool IsVoice = false;
    std::optional<QByteArray> Voice;  // the recorded sound; none when it could not be taken
  };
  struct TTile {
    int Index = 0;
    TInkLayer::TSnapshot Ink;
  };
  QString FPenStyle;
  std::vector<TItem> FItems;
  std::vector<TTile> FTiles;
};
