#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.h"
#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DLineItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TZipArchive.h"

namespace {

// A 200 x 100 white picture and one sheet with a blue rectangle and a blue ink stroke.
struct TSample {
  QTemporaryDir Dir;
  QString Picture, Archive;
  TSample() {
    InitializeDrawObjects();
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    Picture = Dir.filePath(QStringLiteral("picture.png"));
    image.save(Picture, "PNG");
    T2DDrawPanel panel;
    panel.LoadPicture(Picture);
    TSketraLayer* sheet = panel.Create2DLayer(0x40FF0000u);
    sheet->PenStyte()->SetPenColor(PC_Blue);
    sheet->PenStyte()->SetPenThickness(PT_Three);
    sheet->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{20, 20, 80, 60});
    T2DLineItem* line = sheet->DrawLineObject();
    line->SetPenColor(QStringLiteral("4278190335"));
    line->SetThickness(6);
    line->AddPoint(120, 50);
    line->AddPoint(190, 50);
    sheet->FlushLine();
    Archive = Dir.filePath(QStringLiteral("5.zip"));
    EXPECT_TRUE(sheet->WriteArchive(Archive));
  }
};

TEST(SketraCliSheet, InspectListsEntriesItemsAndTiles) {
  TSample sample;
  const TRun r = RunCli({"archive", "inspect", sample.Archive});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(R"("version":2)")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(R"("class":"T2DRectangleItem")"));
  EXPECT_TRUE(r.out.contains(R"("location":[20,20,80,60])"));
  EXPECT_TRUE(r.out.contains(R"("entry":"0.linebuf")"));
  EXPECT_EQ(RunCli({"archive", "inspect", sample.Dir.filePath("missing.zip")}).exitCode, 1);
  EXPECT_EQ(RunCli({"archive", "list"}).exitCode, 64);
}

// Makes an entry state another size than it inflates to, in its local header and the central
// directory, as a crafted archive does.
QByteArray DeclareSize(QByteArray AZip, const QByteArray& AName, quint32 ASize) {
  const auto get16 = [&AZip](qsizetype AAt) {
    return static_cast<int>(static_cast<uchar>(AZip[AAt])) | static_cast<uchar>(AZip[AAt + 1]) << 8;
  };
  const auto put32 = [&AZip](qsizetype AAt, quint32 AValue) {
    for (int i = 0; i < 4; ++i) AZip[AAt + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
  };
  for (qsizetype at = 0; at + 46 <= AZip.size(); ++at) {
    if (AZip.mid(at, 4) == QByteArray("PK\3\4", 4) && AZip.mid(at + 30, get16(at + 26)) == AName)
      put32(at + 22, ASize);
    else if (AZip.mid(at, 4) == QByteArray("PK\1\2", 4) && AZip.mid(at + 46, get16(at + 28)) == AName)
      put32(at + 24, ASize);
  }
  return AZip;
}

// A tile whose header states another size than its pixels have.
QByteArray TileClaiming(int AWidth, int AHeight) {
  QImage ink(3, 2, QImage::Format_ARGB32);
  ink.fill(0xFF0000FFu);
  QByteArray bmp = sketra::bmp::EncodeBmp32(ink);
  qToLittleEndian<qint32>(AWidth, bmp.data() + 18);
  qToLittleEndian<qint32>(AHeight, bmp.data() + 22);
  return bmp;
}

struct TInspectCase {
  const char* Name;
  std::vector<std::pair<QString, QByteArray>> Entries;
  std::optional<std::pair<QByteArray, quint32>> Declared;  // an entry that lies about its size
  QString Expected;                                        // in the output
};

void PrintTo(const TInspectCase& c, std::ostream* os) {
  *os << c.Name;
}

std::vector<std::pair<QString, QByteArray>> JsonPastTheArchivesCeiling() {
  std::vector<std::pair<QString, QByteArray>> entries;
  // Entries that are no JSON object cost no parsing, only reading.
  const qint64 fit = TSheetArchiveLayout::kMaxSmallTotal / TSheetArchiveLayout::kMaxSmallEntry;
  for (qint64 n = 1; n <= fit + 1; ++n)
    entries.push_back(
        {QStringLiteral("%1_7.json").arg(n), QByteArray(TSheetArchiveLayout::kMaxSmallEntry, 'x')});
  return entries;
}

QByteArray Ink3x2() {
  QImage ink(3, 2, QImage::Format_ARGB32);
  ink.fill(0);
  ink.setPixel(0, 0, 0xFF0000FFu);
  ink.setPixel(2, 1, 0x80FF0000u);
  return sketra::bmp::EncodeBmp32(ink);
}

class SketraCliInspectCeiling : public ::testing::TestWithParam<TInspectCase> {};

// Inspecting holds JSON for its output and looks at tiles a row at a time: what would pass a ceiling
// is listed with the reason and never read whole.
TEST_P(SketraCliInspectCeiling, ListsWhatPassesACeilingWithTheReason) {
  const TInspectCase& c = GetParam();
  QTemporaryDir dir;
  const QString archive = dir.filePath(QStringLiteral("9.zip"));
  {
    TZipArchive zip;
    ASSERT_TRUE(zip.OpenForWrite(archive));
    ASSERT_TRUE(zip.AddEntry(QStringLiteral("version"), TSheetArchiveLayout::VersionMarkBytes()));
    for (const auto& [name, data] : c.Entries) ASSERT_TRUE(zip.AddEntry(name, data));
    ASSERT_TRUE(zip.Close());
  }
  if (c.Declared) {
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray patched = DeclareSize(file.readAll(), c.Declared->first, c.Declared->second);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(patched), patched.size());
  }
  const TRun r = RunCli({"archive", "inspect", archive});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(c.Expected)) << r.out.left(2000).toStdString() << "\n" << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SketraCliInspectCeiling,
    ::testing::Values(
        TInspectCase{"ItemOverItsLimit",
                     {{"1_7.json", "{\"Left\":1,\"Pad\":\"" + QByteArray(2 * 1024 * 1024, ' ') + "\"}"}},
                     {},
                     R"({"entry":"1_7.json","error":"declares 2097171 bytes, over the limit"})"},
        TInspectCase{"ItemDeclaringLess",
                     {{"1_7.json", "{\"Left\":1,\"Pad\":\"" + QByteArray(8 * 1024 * 1024, ' ') + "\"}"}},
                     std::make_pair(QByteArray("1_7.json"), 300u),
                     R"({"entry":"1_7.json","error":"entry larger than 1048576 bytes"})"},
        TInspectCase{
            "JsonPastTheArchivesCeiling",
            JsonPastTheArchivesCeiling(),
            {},
            R"({"entry":"65_7.json","error":"would pass the 67108864 bytes of JSON an archive may hold"})"},
        TInspectCase{"TileClaimingMoreThanATileEntryHolds",
                     {{"0.linebuf", TileClaiming(16384, 16384)}},
                     {},
                     R"({"entry":"0.linebuf","error":"16384 x 16384 pixels exceed 268435456 bytes"})"},
        TInspectCase{"TileInkCounted",
                     {{"0.linebuf", Ink3x2()}},
                     {},
                     R"({"entry":"0.linebuf","height":2,"inked":2,"width":3})"}),
    [](const ::testing::TestParamInfo<TInspectCase>& info) { return std::string(info.param.Name); });

TEST(SketraCliSheet, RenderCompositesWashInkAndItems) {
  TSample sample;
  const QString out = sample.Dir.filePath(QStringLiteral("out.png"));
  const TRun r = RunCli({"render", "--picture", sample.Picture, "--sheet", sample.Archive + ":0x40FF0000",
                         "--out", out, "--zoom", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage image(out);
  ASSERT_EQ(image.size(), QSize(400, 200));
  // The wash tints the white picture red.
  const QRgb wash = image.pixel(5, 5);
  EXPECT_EQ(qRed(wash), 255);
  EXPECT_LT(qGreen(wash), 230);
  EXPECT_GT(qGreen(wash), 150);
  // Ink and the rectangle's edge are blue.
  EXPECT_EQ(image.pixel(300, 100) & 0xFFFFFFu, 0x0000FFu);
  // The rectangle's left side lies near x = 2 * 20.
  bool edge = false;
  for (int x = 36; x < 54; ++x)
    edge = edge || (qBlue(image.pixel(x, 80)) > 200 && qRed(image.pixel(x, 80)) < 60);
  EXPECT_TRUE(edge);
  EXPECT_EQ(image.pixel(100, 80), wash);
  // The picture file given is left as it is.
  EXPECT_TRUE(QFile::exists(sample.Picture));
}

}  // namespace

namespace {

// A coloured note on a sheet over a white picture: the render of the command-line tool and the
// editor's view of the same archive give the same pixels, and the note's outline shows black.
TEST(SketraCliSheet, RenderAndTheEditorsViewAgreeOnAColouredNote) {
  InitializeDrawObjects();
  QTemporaryDir dir;
  QImage white(200, 100, QImage::Format_ARGB32);
  white.fill(0xFFFFFFFFu);
  const QString picture = dir.filePath(QStringLiteral("picture.png"));
  ASSERT_TRUE(white.save(picture, "PNG"));
  constexpr TColor32 kWash = 0x40FF0000u;
  const QString archive = dir.filePath(QStringLiteral("8.zip"));
  {
    T2DDrawPanel panel;
    ASSERT_TRUE(panel.LoadPicture(picture));
    TSketraLayer* sheet = panel.Create2DLayer(kWash);
    T2DDrawObjectItem* note = sheet->CreateDrawObject(DS_ColorText);
    ASSERT_NE(note, nullptr);
    note->SetLocation(TFloatRect{40, 20, 140, 60});
    ASSERT_TRUE(sheet->WriteArchive(archive));
  }
  const QString out = dir.filePath(QStringLiteral("out.png"));
  const TRun r = RunCli({"render", "--picture", picture, "--sheet", archive + ":0x40FF0000", "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage rendered = QImage(out).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(rendered.size(), QSize(200, 100));

  // The editor's view: the same picture, the same archive on a sheet of the same colour.
  T2DDrawPanel editor;
  ASSERT_TRUE(editor.LoadPicture(picture));
  editor.SetViewSize(200, 100);
  TSketraLayer* sheet = editor.Create2DLayer(kWash);
  QTemporaryDir media;
  sheet->LoadArchive(archive, media.path() + QLatin1Char('/'));
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  TBitmap32 view;
  editor.PaintView(view);
  const QImage shown = view.Image().convertToFormat(QImage::Format_ARGB32);

  // The outline, on each edge.
  for (const QPoint& p : {QPoint(40, 20), QPoint(90, 20), QPoint(139, 40), QPoint(90, 59), QPoint(40, 40)}) {
    SCOPED_TRACE(testing::Message() << "outline at " << p.x() << "," << p.y());
    EXPECT_EQ(rendered.pixel(p), 0xFF000000u) << std::hex << rendered.pixel(p);
    EXPECT_EQ(shown.pixel(p), 0xFF000000u) << std::hex << shown.pixel(p);
  }
  // Inside, the white box over the wash; outside, the wash alone.
  EXPECT_GT(qGreen(rendered.pixel(42, 22)), qGreen(rendered.pixel(20, 80)));
  int differing = 0;
  QPoint first;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (rendered.pixel(x, y) != shown.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
  EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": render " << std::hex
                          << rendered.pixel(first) << ", view " << shown.pixel(first);
}

}  // namespace
