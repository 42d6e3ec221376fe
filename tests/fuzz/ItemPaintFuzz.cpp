// Every item kind's way from JSON to pixels: the first byte chooses the kind an archive stores and
// the zoom, the rest is the item's JSON. It is read as a sheet reads it (file names only bare, found
// in the project folder), checked against the drawable range, placed, hit-tested and painted into a
// small bitmap; what was accepted must also save and load again, or a sheet would lose it.
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include "FuzzSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/ItemBounds.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DLayerBase.h"
#include "persistence/ObjectMapper.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "sheets/archive/SheetArchiveNames.h"
#include "sheets/archive/TSheetArchiveLayout.h"

namespace {

constexpr std::array<double, 5> kZooms{0.25, 0.5, 1.0, 2.0, 4.0};

// The project folder: a picture and a voice note's sound that items may name.
QTemporaryDir* Folder() {
  static QTemporaryDir* folder = new QTemporaryDir();
  return folder;
}

void WriteFile(const QString& AName, const QByteArray& AData) {
  QFile out(Folder()->filePath(AName));
  if (!out.open(QIODevice::WriteOnly) || out.write(AData) != AData.size())
    qFatal("cannot write %s", qPrintable(AName));
}

// The item's file names made what a sheet makes of them: bare names point into the project folder;
// anything else is refused, as the archive reader refuses it.
bool PlaceFileNames(TJsonValue& AItem) {
  for (auto& member : AItem.AsObject()) {
    if (member.first.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0 || member.second.IsNull())
      continue;
    if (!member.second.IsString()) return false;
    const QString name = member.second.AsString();
    if (name.isEmpty()) continue;
    if (!IsBareEntryName(name)) return false;
    member.second = TJsonValue::String(Folder()->filePath(name));
  }
  return true;
}

std::unique_ptr<T2DDrawObjectItem> ReadItem(T2DDrawStyte AKind, const QString& AJson, TLayerCollection& AView,
                                            T2DLayerBase& AHost) {
  std::unique_ptr<T2DDrawObjectItem> item = CreateDrawObjectItem(AKind, &AView);
  if (item == nullptr) qFatal("no item of stored kind %d", static_cast<int>(AKind));
  item->SetHost(&AHost);
  try {
    if (!item->AssignFromJson(AJson)) return nullptr;
  } catch (const std::exception&) {
    // EJsonToObjectError, or a picture or sound that cannot be read: the sheet skips the item.
    return nullptr;
  }
  if (!sketra::drawing::ItemWithinBounds(*item)) return nullptr;
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  sketra::fuzz::InitHarness(argc, argv);
  if (!Folder()->isValid()) qFatal("no temporary folder");
  // A 4 x 3 PNG and two slots of silence.
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(0x80FF8000u);
  if (!picture.save(Folder()->filePath(QStringLiteral("photo.png")))) qFatal("cannot write the picture");
  WriteFile(QStringLiteral("0.audio"), QByteArray(64, '\0'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto& kinds = TSheetArchiveLayout::kItemKinds;
  const T2DDrawStyte kind = kinds[data[0] % kinds.size()];
  const double zoom = kZooms[(data[0] / kinds.size()) % kZooms.size()];
  auto parsed = sketra::json::Parse(sketra::json::TrimBlanks(
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))));
  if (!parsed || !parsed.Value->IsObject() || !PlaceFileNames(*parsed.Value)) return 0;
  const QString json = sketra::json::Write(*parsed.Value);

  T2DDrawContext context;
  context.SetScale(static_cast<float>(zoom));
  T2DLayerBase host;
  host.SetDrawContext(&context);
  TLayerCollection view;
  view.SetMapping({zoom, zoom, 0, 0});
  std::unique_ptr<T2DDrawObjectItem> item = ReadItem(kind, json, view, host);
  if (item == nullptr) return 0;
  item->UpdateorigValue();
  if (auto* affine = dynamic_cast<T2DAffineItem*>(item.get())) affine->SetTransformation();

  TBitmap32 canvas(64, 48);
  canvas.Clear(0xFFFFFFFFu);
  view.Paint(canvas);
  for (int y = -8; y < 56; y += 16)
    for (int x = -8; x < 72; x += 16) (void)item->HitTest(x, y);

  // What the sheet saves of the item loads again, still within the range.
  const QString saved = item->GetJsonString();
  if (ReadItem(kind, saved, view, host) == nullptr)
    qFatal("a kind %d item does not load as saved:\n%s\n%s", static_cast<int>(kind), qPrintable(json),
           qPrintable(saved));
  return 0;
}
