#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "CliRun.h"
#include "MarkupSample.h"
#include "canvas/TMarkupExport.h"

namespace {

// The sample's two sheets as archives, and the arguments that describe them to the tool.
QStringList SheetArgs(TMarkupSample& ASample) {
  QStringList args{QStringLiteral("--picture"), ASample.Picture};
  for (TSketraLayer* sheet : {ASample.Mine, ASample.Theirs}) {
    const QString archive = ASample.Dir.filePath(QStringLiteral("%1.zip").arg(sheet->Config()->PaperID()));
    EXPECT_TRUE(sheet->WriteArchive(archive));
    args << QStringLiteral("--sheet") << archive + QStringLiteral(":%1").arg(sheet->GetLayerColor())
         << QStringLiteral("--name") << sheet->Config()->PaperName() << QStringLiteral("--author")
         << QStringLiteral("%1:%2")
                .arg(sheet->Config()->CreatorName())
                .arg(sheet->Config()->CreatorOstrelID());
  }
  return args;
}

TEST(SketraCliExport, WritesCsvPngAndPdfOverArchives) {
  TMarkupSample sample;
  const QString csv = sample.Dir.filePath(QStringLiteral("out.csv"));
  const QString png = sample.Dir.filePath(QStringLiteral("out.png"));
  const QString pdf = sample.Dir.filePath(QStringLiteral("out.pdf"));
  const TRun r = RunCli(
      QStringList{QStringLiteral("export")} + SheetArgs(sample) +
      QStringList{QStringLiteral("--csv"), csv, QStringLiteral("--png"), png, QStringLiteral("--pdf"), pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QString text = QString::fromUtf8(bytes.mid(3));
  // Every item of both sheets, with the sheet's name and author the command was given.
  for (const TExpectedMarkup& e : sample.Expected) {
    QString prefix = MarkupCsvRecord({e.Sheet});
    prefix.chop(2);
    EXPECT_TRUE(text.contains(prefix)) << e.Sheet.toStdString();
    if (!e.Text.isEmpty()) {
      QString quoted = MarkupCsvRecord({e.Kind, e.Text});
      quoted.chop(2);
      EXPECT_EQ(text.count(quoted), 1) << e.Text.toStdString();
    }
  }
  EXPECT_EQ(text.count(QStringLiteral(",张三,7,")), 8);
  EXPECT_EQ(text.count(QStringLiteral(",bob,8,")), 6);
  EXPECT_EQ(QImage(png).size(), QSize(400, 300));
  QFile pdfFile(pdf);
  ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdfFile.read(5) == "%PDF-");
}

TEST(SketraCliExport, RefusesBadUseAndUnwritableTargets) {
  TMarkupSample sample;
  const QStringList sheets = SheetArgs(sample);
  EXPECT_EQ(RunCli({QStringLiteral("export"), QStringLiteral("--picture"), sample.Picture}).exitCode, 64);
  EXPECT_EQ(RunCli({QStringLiteral("export"), QStringLiteral("--name"), QStringLiteral("x")}).exitCode, 64);
  const QString bad = sample.Dir.filePath(QStringLiteral("missing/out.csv"));
  const TRun r =
      RunCli(QStringList{QStringLiteral("export")} + sheets + QStringList{QStringLiteral("--csv"), bad});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("out.csv"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(bad));
  const TRun missing = RunCli({QStringLiteral("export"), QStringLiteral("--picture"), sample.Picture,
                               QStringLiteral("--sheet"), sample.Dir.filePath(QStringLiteral("none.zip")),
                               QStringLiteral("--csv"), sample.Dir.filePath(QStringLiteral("x.csv"))});
  EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
