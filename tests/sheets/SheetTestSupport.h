#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "sheets/TSheetCloudIntf.h"

class TSketraLayer;

// The cloud as the sheets see it: a fixed signed-in user and a recorded upload.
class TFakeSheetCloud : public TSheetCloudIntf {
 public:
  qint32 MyOstrelID() const override { return Me; }
  bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew) override;

  qint32 Me = 7;
  bool UploadResult = true;
  int Uploads = 0;
  qint32 LastProjectID = 0, LastPaperID = 0;
  bool LastIsNew = false;
  QByteArray LastArchive;
};

// A panel over a 300 x 200 picture with 128-pixel tiles, in a private data folder.
class SheetFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<T2DDrawPanel> MakePanel(int AWidth = 300, int AHeight = 200);
  TSketraLayer* NewSheet(qint32 APaperID = 11, qint32 ACreator = 7);
  TSketraLayer* NewSheetOn(T2DDrawPanel& APanel, qint32 APaperID = 11, qint32 ACreator = 7);
  QString ProjectFolder() const { return FPanel->ProjectPath(); }

  QTemporaryDir FTemp;
  TFakeSheetCloud FCloud;
  std::unique_ptr<T2DDrawPanel> FPanel;
};

// Entry names and contents of an archive, in archive order.
struct TArchiveEntry {
  QString Name;
  QByteArray Data;
};
std::vector<TArchiveEntry> ReadArchive(const QString& AFileName);
QStringList EntryNames(const std::vector<TArchiveEntry>& AEntries);
// Writes an archive of the given entries; ASymlinks names entries marked as symbolic links.
void WriteArchive(const QString& AFileName, const std::vector<TArchiveEntry>& AEntries,
                  const QStringList& ASymlinks = {});
// Every file below a folder, relative paths.
QStringList FilesBelow(const QString& AFolder);
