#include "SheetTestSupport.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <cstring>

#include "drawing/DrawObjectModule.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/TZipArchive.h"

bool TFakeSheetCloud::UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName,
                                        bool IsNew) {
  ++Uploads;
  LastProjectID = AProjectID;
  LastPaperID = APaperID;
  LastIsNew = IsNew;
  QFile file(AFileName);
  if (file.open(QIODevice::ReadOnly)) LastArchive = file.readAll();
  return UploadResult;
}

void SheetFixture::SetUp() {
  ASSERT_TRUE(FTemp.isValid());
  qputenv("APPDATA", FTemp.filePath(QStringLiteral("appdata")).toLocal8Bit());
  InitializeDrawObjects();
  FPanel = MakePanel();
}

void SheetFixture::TearDown() {
  FPanel.reset();
  LineTileSize = 128;
}

std::unique_ptr<T2DDrawPanel> SheetFixture::MakePanel(int AWidth, int AHeight) {
  auto panel = std::make_unique<T2DDrawPanel>();
  panel->SetCloud(&FCloud);
  panel->SetProjectID(42);
  panel->SetViewSize(AWidth, AHeight);
  QImage image(AWidth, AHeight, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  const QString file = FTemp.filePath(QStringLiteral("base_%1x%2.png").arg(AWidth).arg(AHeight));
  image.save(file, "PNG");
  EXPECT_TRUE(panel->LoadPicture(file));
  // The examples of the sheet work on small tiles.
  LineTileSize = 128;
  return panel;
}

TSketraLayer* SheetFixture::NewSheet(qint32 APaperID, qint32 ACreator) {
  return NewSheetOn(*FPanel, APaperID, ACreator);
}

TSketraLayer* SheetFixture::NewSheetOn(T2DDrawPanel& APanel, qint32 APaperID, qint32 ACreator) {
  TSketraLayer* sheet = APanel.Create2DLayer(0x40FF0000u);
  sheet->Config()->SetPaperID(APaperID);
  sheet->Config()->SetCreatorOstrelID(ACreator);
  return sheet;
}

std::vector<TArchiveEntry> ReadArchive(const QString& AFileName) {
  std::vector<TArchiveEntry> out;
  TZipArchive zip;
  if (!zip.OpenForRead(AFileName)) return out;
  for (qint64 i = 0; i < zip.EntryCount(); ++i) {
    const auto info = zip.Entry(i);
    const auto data = zip.ReadEntry(i, 1LL << 30);
    out.push_back(TArchiveEntry{info ? info->Name : QString(), data ? *data : QByteArray()});
  }
  return out;
}

QStringList EntryNames(const std::vector<TArchiveEntry>& AEntries) {
  QStringList names;
  for (const auto& e : AEntries) names << e.Name;
  return names;
}

void WriteArchive(const QString& AFileName, const std::vector<TArchiveEntry>& AEntries,
                  const QStringList& ASymlinks) {
  int code = 0;
  zip_t* za = zip_open(AFileName.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(za, nullptr);
  for (const auto& e : AEntries) {
    void* copy = std::malloc(static_cast<size_t>(e.Data.size()) + 1);
    std::memcpy(copy, e.Data.constData(), static_cast<size_t>(e.Data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(e.Data.size()), 1);
    const zip_int64_t index =
        zip_file_add(za, e.Name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0) << e.Name.toStdString();
    if (ASymlinks.contains(e.Name))
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(za), 0);
}

QStringList FilesBelow(const QString& AFolder) {
  QStringList out;
  QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(AFolder).relativeFilePath(it.next());
  out.sort();
  return out;
}
