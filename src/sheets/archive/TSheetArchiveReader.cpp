#include "sheets/archive/TSheetArchiveReader.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/SystemText.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "sheets/archive/AtomicFile.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/SheetArchiveNames.h"
#include "sheets/archive/TSheetArchiveSink.h"
#include "sheets/archive/TZipArchive.h"

using TKind = TSheetArchiveEntry::TKind;

TSheetArchiveReader::TSheetArchiveReader(QString AFolder, quint32 ATileEdge)
    : FFolder(std::move(AFolder)), FTileEdge(ATileEdge) {}

void TSheetArchiveReader::Read(const QString& AArchiveName, TSheetArchiveSink& ASink) {
  FTotal = 0;
  FSmall = 0;
  TZipArchive zip;
  if (!zip.OpenForRead(AArchiveName)) {
    ASink.Report(QStringLiteral("archive cannot be opened: %1").arg(zip.LastError()));
    return;
  }
  const qint64 count = zip.EntryCount();
  if (count > TSheetArchiveLayout::kMaxEntries) {
    ASink.Report(QStringLiteral("archive has %1 entries, more than %2; not loaded")
                     .arg(count)
                     .arg(TSheetArchiveLayout::kMaxEntries));
    return;
  }
  std::vector<TKeptEntry> kept;
  // First everything is read and the media files written, so that items find their files.
  for (qint64 n = 0; n < count; ++n) {
    const auto info = zip.Entry(n);
    if (!info) {
      ASink.Report(QStringLiteral("entry %1 unreadable, skipped").arg(n));
      continue;
    }
    const QString name = info->Name;
    if (name.compare(QLatin1String(TSheetArchiveLayout::kDraftHeaderEntry), Qt::CaseInsensitive) == 0)
      continue;
    if (info->IsSymLink || info->IsDirectory || !IsBareEntryName(name)) {
      ASink.Report(QStringLiteral("entry %1 \"%2\" is not a plain bare file name, skipped").arg(n).arg(name));
      continue;
    }
    if (IsProtectedFileName(name)) {
      ASink.Report(QStringLiteral("entry \"%1\" would replace a program file, skipped").arg(name));
      continue;
    }
    const TSheetArchiveEntry entry = TSheetArchiveLayout::Classify(name);
    const qint64 limit = TSheetArchiveLayout::MaxEntrySize(entry, FTileEdge);
    const qint64 declared = std::max<qint64>(info->DeclaredSize, 0);
    if (info->DeclaredSize > limit || FTotal + declared > TSheetArchiveLayout::kMaxTotalExtracted) {
      ASink.Report(QStringLiteral("entry \"%1\" declares %2 bytes, over the limit, skipped")
                       .arg(name, QString::number(info->DeclaredSize)));
      continue;
    }
    if (entry.IsSmall() && FSmall + declared > TSheetArchiveLayout::kMaxSmallTotal) {
      ASink.Report(QStringLiteral("entry \"%1\" would pass the %2 bytes of JSON an archive may hold, skipped")
                       .arg(name, QString::number(TSheetArchiveLayout::kMaxSmallTotal)));
      continue;
    }
    if (entry.Kind == TKind::Tile) {
      // A tile is read below straight into its blocks, never whole into memory.
      kept.push_back(TKeptEntry{n, name, entry, {}});
      continue;
    }
    // An entry may inflate to more than it declares: reading stops at what is left of its limits.
    qint64 room = std::min(limit, TSheetArchiveLayout::kMaxTotalExtracted - FTotal);
    if (entry.IsSmall()) room = std::min(room, TSheetArchiveLayout::kMaxSmallTotal - FSmall);
    QByteArray data;
    const bool whole = zip.ReadEntryChunks(n, room, [&data](const char* AData, qint64 ASize) {
      data.append(AData, static_cast<qsizetype>(ASize));
      return true;
    });
    FTotal += data.size();
    if (!whole) {
      ASink.Report(QStringLiteral("entry \"%1\" cannot be read: %2").arg(name, zip.LastError()));
      continue;
    }
    if (entry.IsSmall()) {
      FSmall += data.size();
      kept.push_back(TKeptEntry{n, name, entry, std::move(data)});
      continue;
    }
    const QString target = FFolder + name;
    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink() || targetInfo.isDir()) {
      ASink.Report(QStringLiteral("entry \"%1\" would replace a link or folder, skipped").arg(name));
      continue;
    }
    if (!WriteFileAtomically(target, data))
      ASink.Report(QStringLiteral("entry \"%1\" cannot be written").arg(name));
  }

  bool versionSeen = false;
  for (const TKeptEntry& entry : kept) {
    // The first entry is the version's place: whatever stands there is not loaded.
    if (entry.Index == 0) {
      const auto version = TSheetArchiveLayout::VersionMark(0, entry.Entry, entry.Data);
      versionSeen = version && *version == TSheetArchiveLayout::kVersion;
      continue;
    }
    switch (entry.Entry.Kind) {
      case TKind::PenStyle:
        if (!ASink.PenStyle(sketra::DecodeSystemText(entry.Data)))
          ASink.Report(QStringLiteral("config.json cannot be read"));
        break;
      case TKind::Tile:
        // Ink of an archive without the version mark is not taken.
        if (versionSeen) ReadTile(zip, entry, ASink);
        break;
      case TKind::Item:
        ReadItem(entry, ASink);
        break;
      case TKind::VersionMark:
      case TKind::Media:
        break;
    }
  }
  zip.Close();
}

void TSheetArchiveReader::ReadTile(TZipArchive& AZip, const TKeptEntry& AEntry, TSheetArchiveSink& ASink) {
  const auto index = AEntry.Entry.TileIndex;
  if (!index || !ASink.HasTile(*index)) {
    ASink.Report(QStringLiteral("%1: no tile of the picture has that index, skipped").arg(AEntry.Name));
    return;
  }
  // The header is checked before any row is taken; the rows then go straight to the sink.
  bool begun = false;
  sketra::bmp::TBmp32Reader reader(
      [&](const sketra::bmp::TBmp32Info& AInfo, QString* AWhy) {
        begun = true;
        return ASink.BeginTile(*index, AInfo.Width, AInfo.Height, AWhy);
      },
      [&ASink](int AY, const quint32* APixels) { ASink.TileRow(AY, APixels); });
  qint64 read = 0;
  const bool complete = AZip.ReadEntryChunks(AEntry.Index,
                                             std::min(TSheetArchiveLayout::MaxTileEntry(FTileEdge),
                                                      TSheetArchiveLayout::kMaxTotalExtracted - FTotal),
                                             [&](const char* AData, qint64 ASize) {
                                               read += ASize;
                                               return reader.Feed(AData, ASize);
                                             });
  FTotal += read;
  if (complete && reader.Finish()) {
    ASink.EndTile(*index, true);
    return;
  }
  ASink.Report(QStringLiteral("%1: %2, skipped")
                   .arg(AEntry.Name, reader.Failed() ? reader.Error() : AZip.LastError()));
  // A tile read in part is dropped whole.
  if (begun) ASink.EndTile(*index, false);
}

void TSheetArchiveReader::ReadItem(const TKeptEntry& AEntry, TSheetArchiveSink& ASink) const {
  if (!AEntry.Entry.KnownKind) {
    ASink.Report(QStringLiteral("%1: no item kind, skipped").arg(AEntry.Name));
    return;
  }
  auto parsed = sketra::json::Parse(sketra::json::TrimBlanks(sketra::DecodeSystemText(AEntry.Data)));
  if (!parsed || !parsed.Value->IsObject()) {
    ASink.Report(QStringLiteral("%1: not a JSON object, skipped").arg(AEntry.Name));
    return;
  }
  // An item names its media by bare file name; anything else would reach outside the folder.
  for (auto& member : parsed.Value->AsObject()) {
    if (member.first.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0 || member.second.IsNull())
      continue;
    // The item would take a number or a list as its text and look for that file where it runs. The
    // report shows only the start of a value that may be long.
    if (!member.second.IsString()) {
      ASink.Report(QStringLiteral("%1: file name %2 is not a string, refused")
                       .arg(AEntry.Name, sketra::json::Write(member.second).left(40)));
      member.second = TJsonValue::String(QString());
      continue;
    }
    const QString name = member.second.AsString();
    if (name.isEmpty()) continue;
    if (!IsBareEntryName(name)) {
      ASink.Report(
          QStringLiteral("%1: file name %2 leaves the project folder, refused").arg(AEntry.Name, name));
      member.second = TJsonValue::String(QString());
    } else {
      member.second = TJsonValue::String(FFolder + name);
    }
  }
  ASink.Item(static_cast<T2DDrawStyte>(*AEntry.Entry.ItemKind), sketra::json::Write(*parsed.Value),
             AEntry.Name);
}
