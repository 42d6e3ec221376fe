#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "CliRun.h"
#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DLineItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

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
