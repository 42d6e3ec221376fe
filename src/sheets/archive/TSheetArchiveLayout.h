#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

#include "drawing/NoteTextLimit.h"
#include "records/SketraEnums.h"

// What an entry of a sheet archive holds, told by its name alone.
struct TSheetArchiveEntry {
  enum class TKind {
    VersionMark,  // "version": the format's number, honoured only as the first entry
    PenStyle,     // "config.json"
    Item,         // any other ".json", meant as "POSITION_KIND.json"
    Tile,         // "INDEX.linebuf": a 32-bit BMP of one ink tile
    Media,        // everything else: pictures and sound, extracted into the project folder
  };
  TKind Kind = TKind::Media;
  // Items: the kind the name gives, when it gives a number, and whether items of that kind are stored.
  std::optional<int> ItemKind;
  bool KnownKind = false;
  // Tiles: the index the name gives, when it is a number not below zero.
  std::optional<qint64> TileIndex;

  // Version mark and JSON entries: read whole into memory.
  bool IsSmall() const {
    return Kind == TKind::VersionMark || Kind == TKind::PenStyle || Kind == TKind::Item;
  }
};

// The layout of a sheet archive: which entries it holds, how big they may be and which version it
// carries. The sheet, its reader and writer and the command-line inspector all go by these rules.
class TSheetArchiveLayout {
 public:
  static constexpr qint32 kVersion = 2;
  static constexpr const char* kVersionEntry = "version";
  static constexpr const char* kPenStyleEntry = "config.json";
  // A draft's note of what it was made from; readers of the sheet leave it in the archive.
  static constexpr const char* kDraftHeaderEntry = "draft.header";

  // Limits that keep a hostile archive from exhausting memory or disk. Sizes count what an entry
  // really inflates to, whatever it declares.
  // Version, pen style and item JSON: a real one is a few hundred bytes, a note at its text bound
  // some 600 KB at worst. The writer refuses an item above this rather than store what this reader
  // would skip.
  static constexpr qint64 kMaxSmallEntry = 1024LL * 1024;
  static_assert(kMaxSmallEntry > sketra::drawing::kMaxNoteJsonBytes,
                "a note at its text bound must fit one item entry");
  // The small entries are held in memory together until the items are made; this bounds their sum.
  static constexpr qint64 kMaxSmallTotal = 64LL * 1024 * 1024;
  static constexpr qint64 kMaxMediaEntry = 256LL * 1024 * 1024;  // pictures and sound
  // Everything taken out of one archive: media written, tiles streamed, small entries held.
  static constexpr qint64 kMaxTotalExtracted = 1024LL * 1024 * 1024;
  static constexpr qint64 kMaxEntries = 200000;

  // The kinds of item an archive stores, in the order of their values.
  static constexpr std::array<T2DDrawStyte, 13> kItemKinds{
      DS_Straight,  DS_Arrow, DS_Rectangle, DS_RoundRect,  DS_CloudRect,     DS_Ellipse,    DS_Text,
      DS_ColorText, DS_Audio, DS_Picture,   DS_AffineLine, DS_TextRoundRect, DS_TextEllipse};
  static bool IsItemKind(qint64 AKind);

  // Names are compared without regard to case, as the archive's writers on other systems did.
  static TSheetArchiveEntry Classify(const QString& AName);

  // A tile of ATileEdge pixels square, with room for any header.
  static qint64 MaxTileEntry(quint32 ATileEdge);
  static qint64 MaxEntrySize(const TSheetArchiveEntry& AEntry, quint32 ATileEdge);

  // The content of the version entry.
  static QByteArray VersionMarkBytes();
  // The version an entry states: only the first entry of an archive, named "version", of at least
  // four bytes, states one.
  static std::optional<qint32> VersionMark(qint64 AIndex, const TSheetArchiveEntry& AEntry,
                                           const QByteArray& AData);
};
