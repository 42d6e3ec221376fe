#include "sheets/archive/TSheetArchiveLayout.h"

#include <QtEndian>
#include <algorithm>

bool TSheetArchiveLayout::IsItemKind(qint64 AKind) {
  return std::find(kItemKinds.begin(), kItemKinds.end(), AKind) != kItemKinds.end();
}

TSheetArchiveEntry TSheetArchiveLayout::Classify(const QString& AName) {
  TSheetArchiveEntry entry;
  const QString lower = AName.toLower();
  if (lower == QLatin1String(kVersionEntry)) {
    entry.Kind = TSheetArchiveEntry::TKind::VersionMark;
  } else if (lower == QLatin1String(kPenStyleEntry)) {
    entry.Kind = TSheetArchiveEntry::TKind::PenStyle;
  } else if (lower.endsWith(QLatin1String(".linebuf"))) {
    entry.Kind = TSheetArchiveEntry::TKind::Tile;
    bool ok = false;
    const qint64 index = AName.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (ok && index >= 0) entry.TileIndex = index;
  } else if (lower.endsWith(QLatin1String(".json"))) {
    entry.Kind = TSheetArchiveEntry::TKind::Item;
    // The kind stands between the first underscore and the first dot.
    const int underscore = AName.indexOf(QLatin1Char('_'));
    const int dot = AName.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int kind =
        underscore >= 0 && dot > underscore ? AName.mid(underscore + 1, dot - underscore - 1).toInt(&ok) : -1;
    if (ok) {
      entry.ItemKind = kind;
      entry.KnownKind = IsItemKind(kind);
    }
  }
  return entry;
}

qint64 TSheetArchiveLayout::MaxTileEntry(quint32 ATileEdge) {
  return static_cast<qint64>(ATileEdge) * ATileEdge * 4 + 1024;
}

qint64 TSheetArchiveLayout::MaxEntrySize(const TSheetArchiveEntry& AEntry, quint32 ATileEdge) {
  if (AEntry.IsSmall()) return kMaxSmallEntry;
  if (AEntry.Kind == TSheetArchiveEntry::TKind::Tile) return MaxTileEntry(ATileEdge);
  return kMaxMediaEntry;
}

QByteArray TSheetArchiveLayout::VersionMarkBytes() {
  QByteArray bytes(4, '\0');
  qToLittleEndian<qint32>(kVersion, bytes.data());
  return bytes;
}

std::optional<qint32> TSheetArchiveLayout::VersionMark(qint64 AIndex, const TSheetArchiveEntry& AEntry,
                                                       const QByteArray& AData) {
  if (AIndex != 0 || AEntry.Kind != TSheetArchiveEntry::TKind::VersionMark || AData.size() < 4)
    return std::nullopt;
  return qFromLittleEndian<qint32>(AData.constData());
}
