// Writes the harnesses' seed corpus with our own writers: item JSON as the drawing fixtures hold it,
// sheet archives written by a sheet, BMP tiles by the BMP writer and voice files by the AMR-NB
// encoder. Usage: fuzz_seed_writer DRAWING_FIXTURES_DIR CORPUS_DIR (the corpus is committed; run it
// again only when a format changes).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <vector>

#include "FuzzSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DLineItem.h"
#include "persistence/ObjectMapper.h"
#include "persistence/TClassRegistry.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "voice/TAmrEncoder.h"
#include "voice/VoiceData.h"

namespace {

struct TFixture {
  const char* File;
  T2DDrawStyte Kind;
};
constexpr TFixture kFixtures[] = {
    {"line.json", DS_Straight},   {"arrow.json", DS_Arrow},           {"rect.json", DS_Rectangle},
    {"round.json", DS_RoundRect}, {"cloud.json", DS_CloudRect},       {"ellipse.json", DS_Ellipse},
    {"text.json", DS_Text},       {"ctext.json", DS_ColorText},       {"pic.json", DS_Picture},
    {"pen.json", DS_AffineLine},  {"callout.json", DS_TextRoundRect}, {"ecallout.json", DS_TextEllipse},
};
const QByteArray kVoiceJson = R"({"left": 20, "top": 20, "filename": "0.audio"})";

QString GOut;

void Write(const QString& AHarness, const QString& AName, const QByteArray& AData) {
  const QString dir = GOut + QLatin1Char('/') + AHarness;
  QDir().mkpath(dir);
  QFile out(dir + QLatin1Char('/') + AName);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(AData) != AData.size())
    qFatal("cannot write %s/%s", qPrintable(dir), qPrintable(AName));
}

QByteArray ReadFixture(const QString& ADir, const QString& AName) {
  QFile in(ADir + QLatin1Char('/') + AName);
  if (!in.open(QIODevice::ReadOnly)) qFatal("cannot read the fixture %s", qPrintable(AName));
  return in.readAll();
}

int KindIndex(T2DDrawStyte AKind) {
  const auto& kinds = TSheetArchiveLayout::kItemKinds;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == AKind) return static_cast<int>(i);
  qFatal("kind %d is not stored", static_cast<int>(AKind));
}

// A voice note of ASlots slots: a 440 Hz tone through the encoder.
QByteArray Voice(int ASlots) {
  TAmrEncoder encoder;
  QByteArray data;
  for (int slot = 0; slot < ASlots; ++slot) {
    qint16 block[sketra::voice::kSamplesPerBlock];
    for (int i = 0; i < sketra::voice::kSamplesPerBlock; ++i)
      block[i] = static_cast<qint16>(8000 * std::sin((slot * 160 + i) * 2 * M_PI * 440 / 8000.0));
    sketra::voice::AppendRecordedBlock(data, reinterpret_cast<const char*>(block), sketra::voice::kBlockBytes,
                                       encoder);
  }
  return data;
}

QImage Picture(int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_ARGB32);
  for (int y = 0; y < AHeight; ++y)
    for (int x = 0; x < AWidth; ++x)
      image.setPixel(x, y, qRgba(x * 255 / AWidth, y * 255 / AHeight, 128, (x + y) % 2 ? 255 : 96));
  return image;
}

void WriteJsonAndItemSeeds(const QString& AFixtures) {
  const QStringList classes = TClassRegistry::Instance().ClassNames();
  // Every registered class as the writer writes a new one.
  for (int i = 0; i < classes.size(); ++i) {
    std::unique_ptr<TBaseObject> object;
    if (!ReadJsonToObject(classes[i], QStringLiteral("{}"), object).Ok()) continue;
    QString name = classes[i];
    name.replace(QLatin1Char('<'), QLatin1Char('-')).remove(QLatin1Char('>'));
    Write(QStringLiteral("json_object"), QStringLiteral("new-%1").arg(name),
          QByteArray(1, char(i)) + ObjectToJson(object.get()).toUtf8());
  }
  // Every stored item kind as the fixtures hold it, at 100 % (the third zoom).
  std::vector<std::pair<T2DDrawStyte, QByteArray>> items;
  for (const TFixture& f : kFixtures)
    items.emplace_back(f.Kind, ReadFixture(AFixtures, QString::fromLatin1(f.File)));
  items.emplace_back(DS_Audio, kVoiceJson);
  const int kinds = static_cast<int>(TSheetArchiveLayout::kItemKinds.size());
  for (const auto& [kind, json] : items) {
    Write(QStringLiteral("item_paint"), QStringLiteral("kind%1").arg(int(kind)),
          QByteArray(1, char(KindIndex(kind) + 2 * kinds)) + json);
    // The same item through the class it is stored as.
    TLayerCollection view;
    std::unique_ptr<T2DDrawObjectItem> item = CreateDrawObjectItem(kind, &view);
    const int index = classes.indexOf(item->ClassName());
    if (index >= 0)
      Write(QStringLiteral("json_object"), QStringLiteral("item-%1").arg(item->ClassName()),
            QByteArray(1, char(index)) + json);
  }
}

void WriteArchiveSeeds(const QString& AFixtures) {
  QTemporaryDir project;
  const QString folder = project.path() + QLatin1Char('/');
  Picture(16, 12).save(folder + QStringLiteral("photo.png"));
  sketra::fuzz::TFuzzSheetHost host(folder);
  auto archive = [&](const QString& AName, const std::function<void(TSketraLayer&)>& AFill) {
    TSketraLayer sheet;
    sheet.Config()->SetPaperID(1);
    sheet.Config()->SetCreatorOstrelID(7);
    sheet.BindDrawPanel(&host);
    AFill(sheet);
    const QString file = project.filePath(AName);
    if (!sheet.WriteArchive(file)) qFatal("the sheet did not write %s", qPrintable(AName));
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    Write(QStringLiteral("sheet_archive"), AName, in.readAll());
  };
  archive(QStringLiteral("empty.zip"), [](TSketraLayer&) {});
  archive(QStringLiteral("ink.zip"), [](TSketraLayer& ASheet) {
    T2DLineItem* stroke = ASheet.DrawLineObject();
    stroke->SetPenColor(QStringLiteral("4278190335"));
    stroke->SetThickness(3);
    for (int x = 10; x <= 290; x += 20) stroke->AddPoint(x, 40 + (x % 60));
    ASheet.FlushLine();
  });
  archive(QStringLiteral("items.zip"), [&](TSketraLayer& ASheet) {
    for (const TFixture& f : kFixtures) {
      QString json = QString::fromUtf8(ReadFixture(AFixtures, QString::fromLatin1(f.File)));
      json.replace(QStringLiteral("\"photo.png\""), QStringLiteral("\"%1photo.png\"").arg(folder));
      T2DDrawObjectItem* item = ASheet.CreateDrawObject(f.Kind);
      if (!item->AssignFromJson(json)) qFatal("fixture %s does not read", f.File);
      item->UpdateorigValue();
      if (auto* affine = dynamic_cast<T2DAffineItem*>(item)) affine->SetTransformation();
    }
    auto* voice = static_cast<T2DAudioItem*>(ASheet.CreateDrawObject(DS_Audio));
    voice->SetLocation(TFloatRect{20, 20, 106, 54});
    voice->SetStream(Voice(8));
  });
}

void WriteBmpAndVoiceSeeds() {
  // The first byte is the piece size the streamed reader gets, less one.
  Write(QStringLiteral("bmp32"), QStringLiteral("1x1"),
        QByteArray(1, char(0)) + sketra::bmp::EncodeBmp32(Picture(1, 1)));
  Write(QStringLiteral("bmp32"), QStringLiteral("7x5"),
        QByteArray(1, char(13)) + sketra::bmp::EncodeBmp32(Picture(7, 5)));
  QImage tile(128, 128, QImage::Format_ARGB32);
  tile.fill(0);
  for (int x = 0; x < 128; ++x) tile.setPixel(x, 40 + x / 8, 0xFF0000FFu);
  Write(QStringLiteral("bmp32"), QStringLiteral("tile128"),
        QByteArray(1, char(255)) + sketra::bmp::EncodeBmp32(tile));

  Write(QStringLiteral("voice_data"), QStringLiteral("slots3"), Voice(3));
  Write(QStringLiteral("voice_data"), QStringLiteral("slots60"), Voice(60));
  // A file cut inside its last slot.
  Write(QStringLiteral("voice_data"), QStringLiteral("slots4-partial"), Voice(5).left(4 * 32 + 13));
  Write(QStringLiteral("voice_data"), QStringLiteral("empty"), QByteArray());
}

}  // namespace

int main(int argc, char** argv) {
  sketra::fuzz::InitHarness(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_writer DRAWING_FIXTURES_DIR CORPUS_DIR\n");
    return 64;
  }
  GOut = QString::fromLocal8Bit(argv[2]);
  const QString fixtures = QString::fromLocal8Bit(argv[1]);
  WriteJsonAndItemSeeds(fixtures);
  WriteArchiveSeeds(fixtures);
  WriteBmpAndVoiceSeeds();
  return 0;
}
