#include "tools/sketra-cli/ArchiveCommand.h"

// g++ 12 reports moved-from JSON values (a std::variant) as maybe uninitialised when inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <QFileInfo>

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
// Inspecting reads entries into memory: the same ceiling as loading a sheet's media.
constexpr qint64 kMaxEntry = TSheetArchiveLayout::kMaxMediaEntry;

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
  if (!QFileInfo(file).isFile() || !zip.OpenForRead(file)) {
    Err(QStringLiteral("sketra-cli archive: cannot open %1: %2").arg(file, zip.LastError()));
    return 1;
  }
  InitializeDrawObjects();
  TJsonArray entries, items, tiles;
  TJsonValue version = TJsonValue::Null();
  for (qint64 n = 0; n < zip.EntryCount(); ++n) {
    const auto info = zip.Entry(n);
    if (!info) continue;
    TJsonObject entry;
    entry.emplace_back(QStringLiteral("name"), TJsonValue::String(info->Name));
    entry.emplace_back(QStringLiteral("size"), TJsonValue::Integer(info->DeclaredSize));
    if (info->IsSymLink) entry.emplace_back(QStringLiteral("symlink"), TJsonValue::Boolean(true));
    entries.push_back(TJsonValue::Object(std::move(entry)));
    const TSheetArchiveEntry classified = TSheetArchiveLayout::Classify(info->Name);
    const bool wanted = classified.Kind != TSheetArchiveEntry::TKind::Media;
    if (!wanted || info->DeclaredSize > kMaxEntry) continue;
    const auto data = zip.ReadEntry(n, kMaxEntry);
    if (!data) {
      Err(QStringLiteral("entry %1 cannot be read: %2").arg(info->Name, zip.LastError()));
      continue;
    }
    if (const auto mark = TSheetArchiveLayout::VersionMark(n, classified, *data)) {
      version = TJsonValue::Integer(*mark);
    } else if (classified.Kind == TSheetArchiveEntry::TKind::Tile) {
      QString why;
      const auto image = sketra::bmp::DecodeBmp32(*data, &why);
      TJsonObject tile;
      tile.emplace_back(QStringLiteral("entry"), TJsonValue::String(info->Name));
      if (image) {
        qint64 inked = 0;
        for (int y = 0; y < image->height(); ++y) {
          const auto* row = reinterpret_cast<const quint32*>(image->constScanLine(y));
          for (int x = 0; x < image->width(); ++x) inked += row[x] != 0;
        }
        tile.emplace_back(QStringLiteral("width"), TJsonValue::Integer(image->width()));
        tile.emplace_back(QStringLiteral("height"), TJsonValue::Integer(image->height()));
        tile.emplace_back(QStringLiteral("inked"), TJsonValue::Integer(inked));
      } else {
        tile.emplace_back(QStringLiteral("error"), TJsonValue::String(why));
      }
      tiles.push_back(TJsonValue::Object(std::move(tile)));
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
      const auto parsed = sketra::json::Parse(sketra::json::TrimBlanks(sketra::DecodeSystemText(*data)));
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
