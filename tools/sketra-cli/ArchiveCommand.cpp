#include "tools/sketra-cli/ArchiveCommand.h"

// g++ 12 reports moved-from JSON values (a std::variant) as maybe uninitialised when inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <QFileInfo>
#include <algorithm>

#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawObjectItem.h"
#include "platform/core/SystemText.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TZipArchive.h"
#include "tools/sketra-cli/CliIo.h"

namespace sketra::cli {
namespace {

const char* const kUsage = "usage: sketra-cli archive inspect FILE.zip";
// JSON entries are held for the output, under the loader's ceilings. Tiles are streamed, a row at a
// time; the tile's edge depends on the project, so any tile up to a media entry's size is looked at.
constexpr qint64 kMaxTileEntry = TSheetArchiveLayout::kMaxMediaEntry;

// Counts the inked pixels of a tile as its rows are inflated, holding one row.
struct TTileCount {
  int Width = 0;
  int Height = 0;
  qint64 Inked = 0;
  QString Error;
};

TTileCount CountTile(TZipArchive& AZip, qint64 AIndex, qint64 ALimit, qint64& ARead) {
  TTileCount count;
  sketra::bmp::TBmp32Reader reader(
      [&](const sketra::bmp::TBmp32Info& AInfo, QString* AWhy) {
        // Rows the entry cannot hold are never allocated.
        if (static_cast<qint64>(AInfo.Width) * AInfo.Height * 4 > ALimit) {
          *AWhy =
              QStringLiteral("%1 x %2 pixels exceed %3 bytes").arg(AInfo.Width).arg(AInfo.Height).arg(ALimit);
          return false;
        }
        count.Width = AInfo.Width;
        count.Height = AInfo.Height;
        return true;
      },
      [&count](int, const quint32* APixels) {
        for (int x = 0; x < count.Width; ++x) count.Inked += APixels[x] != 0;
      });
  const bool whole = AZip.ReadEntryChunks(AIndex, ALimit, [&](const char* AData, qint64 ASize) {
    ARead += ASize;
    return reader.Feed(AData, ASize);
  });
  if (reader.Failed())
    count.Error = reader.Error();
  else if (!whole)
    count.Error = AZip.LastError();
  else if (!reader.Finish())
    count.Error = reader.Error();
  return count;
}

const TJsonValue* FindCaseless(const TJsonValue& AObject, const char* AKey) {
  for (const auto& member : AObject.AsObject())
    if (member.first.compare(QLatin1String(AKey), Qt::CaseInsensitive) == 0) return &member.second;
  return nullptr;
}

TJsonValue Number(const TJsonValue* AValue) {
  return AValue != nullptr && AValue->IsNumber() ? *AValue : TJsonValue::Null();
}

}  // namespace

int RunArchiveCommand(const QStringList& args) {
  if (args.size() != 2 || args[0] != QLatin1String("inspect")) {
    Err(QString::fromLatin1(kUsage));
    return 64;
  }
  const QString file = args[1];
  TZipArchive zip;
  QString why = ReadReason(file);
  if (why.isEmpty() && !zip.OpenForRead(file)) {
    // The library's own word, unless it only says the same.
    const QString said = zip.LastError();
    why = said.isEmpty() || said.compare(QLatin1String("Not a zip archive"), Qt::CaseInsensitive) == 0
              ? QStringLiteral("not a ZIP archive")
              : QStringLiteral("not a readable ZIP archive: %1").arg(said);
  }
  if (!why.isEmpty()) {
    Err(QStringLiteral("sketra-cli archive: cannot open %1: %2").arg(file, why));
    return 1;
  }
  InitializeDrawObjects();
  TJsonArray entries, items, tiles;
  TJsonValue version = TJsonValue::Null();
  qint64 total = 0;  // inflated from all entries
  qint64 small = 0;  // JSON held for the output
  for (qint64 n = 0; n < zip.EntryCount(); ++n) {
    const auto info = zip.Entry(n);
    if (!info) continue;
    TJsonObject entry;
    entry.emplace_back(QStringLiteral("name"), TJsonValue::String(info->Name));
    entry.emplace_back(QStringLiteral("size"), TJsonValue::Integer(info->DeclaredSize));
    if (info->IsSymLink) entry.emplace_back(QStringLiteral("symlink"), TJsonValue::Boolean(true));
    entries.push_back(TJsonValue::Object(std::move(entry)));
    const TSheetArchiveEntry classified = TSheetArchiveLayout::Classify(info->Name);
    if (classified.Kind == TSheetArchiveEntry::TKind::Media) continue;
    const bool isTile = classified.Kind == TSheetArchiveEntry::TKind::Tile;
    // An entry that would pass a ceiling is listed with the reason instead of its content.
    const auto refuse = [&](const QString& AWhy) {
      Err(QStringLiteral("entry %1 cannot be read: %2").arg(info->Name, AWhy));
      if (!isTile && classified.Kind != TSheetArchiveEntry::TKind::Item) return;
      TJsonObject refused;
      refused.emplace_back(QStringLiteral("entry"), TJsonValue::String(info->Name));
      refused.emplace_back(QStringLiteral("error"), TJsonValue::String(AWhy));
      (isTile ? tiles : items).push_back(TJsonValue::Object(std::move(refused)));
    };
    const qint64 limit = isTile ? kMaxTileEntry : TSheetArchiveLayout::kMaxSmallEntry;
    const qint64 declared = std::max<qint64>(info->DeclaredSize, 0);
    if (info->DeclaredSize > limit || total + declared > TSheetArchiveLayout::kMaxTotalExtracted) {
      refuse(QStringLiteral("declares %1 bytes, over the limit").arg(info->DeclaredSize));
      continue;
    }
    if (!isTile && small + declared > TSheetArchiveLayout::kMaxSmallTotal) {
      refuse(QStringLiteral("would pass the %1 bytes of JSON an archive may hold")
                 .arg(TSheetArchiveLayout::kMaxSmallTotal));
      continue;
    }
    // Entries may inflate to more than they declare: reading stops at what is left of the limits.
    qint64 room = std::min(limit, TSheetArchiveLayout::kMaxTotalExtracted - total);
    if (isTile) {
      const TTileCount count = CountTile(zip, n, room, total);
      TJsonObject tile;
      tile.emplace_back(QStringLiteral("entry"), TJsonValue::String(info->Name));
      if (count.Error.isEmpty()) {
        tile.emplace_back(QStringLiteral("width"), TJsonValue::Integer(count.Width));
        tile.emplace_back(QStringLiteral("height"), TJsonValue::Integer(count.Height));
        tile.emplace_back(QStringLiteral("inked"), TJsonValue::Integer(count.Inked));
      } else {
        tile.emplace_back(QStringLiteral("error"), TJsonValue::String(count.Error));
      }
      tiles.push_back(TJsonValue::Object(std::move(tile)));
      continue;
    }
    room = std::min(room, TSheetArchiveLayout::kMaxSmallTotal - small);
    QByteArray data;
    const bool whole = zip.ReadEntryChunks(n, room, [&data](const char* AData, qint64 ASize) {
      data.append(AData, static_cast<qsizetype>(ASize));
      return true;
    });
    total += data.size();
    if (!whole) {
      refuse(zip.LastError());
      continue;
    }
    small += data.size();
    if (const auto mark = TSheetArchiveLayout::VersionMark(n, classified, data)) {
      version = TJsonValue::Integer(*mark);
    } else if (classified.Kind == TSheetArchiveEntry::TKind::Item) {
      TJsonObject item;
      item.emplace_back(QStringLiteral("entry"), TJsonValue::String(info->Name));
      item.emplace_back(QStringLiteral("kind"),
                        classified.ItemKind ? TJsonValue::Integer(*classified.ItemKind) : TJsonValue::Null());
      std::unique_ptr<T2DDrawObjectItem> made =
          classified.KnownKind
              ? CreateDrawObjectItem(static_cast<T2DDrawStyte>(*classified.ItemKind), nullptr)
              : nullptr;
      item.emplace_back(QStringLiteral("class"),
                        made ? TJsonValue::String(made->ClassName()) : TJsonValue::Null());
      const auto parsed = sketra::json::Parse(sketra::json::TrimBlanks(sketra::DecodeSystemText(data)));
      if (parsed && parsed.Value->IsObject()) {
        const TJsonValue& v = *parsed.Value;
        TJsonArray location;
        for (const char* key : {"left", "top", "right", "bottom"})
          location.push_back(Number(FindCaseless(v, key)));
        item.emplace_back(QStringLiteral("location"), TJsonValue::Array(std::move(location)));
        item.emplace_back(QStringLiteral("properties"), v);
      } else {
        item.emplace_back(QStringLiteral("error"), TJsonValue::String(QStringLiteral("not a JSON object")));
      }
      items.push_back(TJsonValue::Object(std::move(item)));
    }
  }
  TJsonObject result;
  result.emplace_back(QStringLiteral("archive"), TJsonValue::String(file));
  result.emplace_back(QStringLiteral("version"), version);
  result.emplace_back(QStringLiteral("entries"), TJsonValue::Array(std::move(entries)));
  result.emplace_back(QStringLiteral("items"), TJsonValue::Array(std::move(items)));
  result.emplace_back(QStringLiteral("tiles"), TJsonValue::Array(std::move(tiles)));
  Out(sketra::json::Write(TJsonValue::Object(std::move(result))) + QLatin1Char('\n'));
  return 0;
}

}  // namespace sketra::cli
