// A sheet with no draw panel: a plain host stands in for the view, so everything here links only the
// sheet model (no canvas).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "drawing/DrawObjectModule.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DRectangleItem.h"
#include "platform/layers/TLayerCollection.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetCloudIntf.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSheetHostIntf.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/AtomicFile.h"

namespace {

// The cloud a plain host offers: records the uploads.
class TPlainCloud : public TSheetCloudIntf {
 public:
  qint32 MyOstrelID() const override { return Me; }
  bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew) override {
    Uploads.push_back({AProjectID, APaperID, QFileInfo(AFileName).fileName(), IsNew});
    return true;
  }
  struct TUpload {
    qint32 ProjectID, PaperID;
    QString File;
    bool IsNew;
  };
  qint32 Me = 7;
  std::vector<TUpload> Uploads;
};

// The smallest host a sheet can live with: a 300 x 200 picture at 100 %, a project folder, and a log
// of what the sheet reported.
class TPlainSheetHost : public TSheetHostIntf {
 public:
  explicit TPlainSheetHost(const QString& AFolder) : FFolder(AFolder) {}

  TLayerCollection& Layers() override { return FLayers; }
  int PictureWidth() const override { return 300; }
  int PictureHeight() const override { return 200; }
  double Scale() const override { return 1; }
  TFloatRect PictureViewRect() const override { return TFloatRect{0, 0, 300, 200}; }
  QPointF ControlToBitmap(int X, int Y) const override { return QPointF(X, Y); }
  T2DDrawStyte DrawStyte() const override { return Tool; }
  int EraserRadius() const override { return Eraser; }
  void SetEraserRadius(int AValue) override { Eraser = AValue; }
  TTextEditorIntf* Editor() const override { return nullptr; }
  qint32 MyOstrelID() const override { return Uploader.Me; }
  qint32 ProjectID() const override { return 42; }
  QString ProjectPath() const override { return FFolder; }
  TSheetCloudIntf* Cloud() const override { return &Uploader; }
  bool Inited() const override { return true; }
  T2DDrawObjectItem* CurDrawObject() const override { return Current; }

  void RepaintView() override { ++Repaints; }
  void SheetItemAdded(TSketraLayer&, T2DDrawObjectItem*) override { Log << QStringLiteral("added"); }
  void SheetItemChanged(TSketraLayer&, T2DDrawObjectItem*) override { Log << QStringLiteral("changed"); }
  void SheetItemRemoved(TSketraLayer&, T2DDrawObjectItem* AItem) override {
    Log << QStringLiteral("removed");
    if (Current == AItem) Current = nullptr;
  }
  void SheetItemDeleted(TSketraLayer&, T2DDrawObjectItem*) override { Log << QStringLiteral("deleted"); }
  void SheetItemsFreeing(TSketraLayer&) override {
    Log << QStringLiteral("freeing");
    Current = nullptr;
  }
  void SheetVisibilityChanged(TSketraLayer&) override { Log << QStringLiteral("visibility"); }
  void SheetItemStarted(TSketraLayer&, T2DDrawObjectItem* AItem, int, int) override {
    Log << QStringLiteral("started");
    Current = AItem;
  }
  void SheetItemPasted(TSketraLayer&, T2DDrawObjectItem* AItem, TFloatPoint&) override { Current = AItem; }
  T2DDrawObjectItem* PasteControl(T2DControlStyte) override { return nullptr; }

  mutable TPlainCloud Uploader;
  T2DDrawStyte Tool = DS_Move;
  int Eraser = 10;
  T2DDrawObjectItem* Current = nullptr;
  int Repaints = 0;
  QStringList Log;

 private:
  TLayerCollection FLayers;
  QString FFolder;
};

int InkCount(const TInkLayer& ATile) {
  int n = 0;
  for (int y = 0; y < ATile.Height(); ++y)
    for (int x = 0; x < ATile.Width(); ++x)
      if (ATile.Pixel(x, y) != 0) ++n;
  return n;
}

class StandaloneSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FTemp.isValid());
    InitializeDrawObjects();
    LineTileSize = 128;
  }
  void TearDown() override { LineTileSize = 128; }
  QString Folder() const { return FTemp.path() + QLatin1Char('/'); }

  // The sheet first, so that it is gone before its host.
  std::unique_ptr<TSketraLayer> NewSheet(TPlainSheetHost& AHost, qint32 APaperID, qint32 ACreator) {
    auto sheet = std::make_unique<TSketraLayer>();
    sheet->Config()->SetPaperID(APaperID);
    sheet->Config()->SetCreatorOstrelID(ACreator);
    sheet->BindDrawPanel(&AHost);
    return sheet;
  }

  QTemporaryDir FTemp;
};

TEST_F(StandaloneSheetTest, IsCreatedEditedSavedAndLoadedWithAPlainHost) {
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 11, 7);
  ASSERT_TRUE(sheet->CanEdit());

  // A rectangle drawn with the mouse, and one made directly.
  host.Tool = DS_Rectangle;
  sheet->StartDrawObject(40, 30);
  ASSERT_NE(host.Current, nullptr);
  EXPECT_EQ(host.Current->DrawStyte, DS_Rectangle);
  host.Current->SetLocation(TFloatRect{40, 30, 120, 90});
  T2DDrawObjectItem* line = sheet->CreateDrawObject(DS_Straight);
  ASSERT_NE(line, nullptr);
  line->SetLocation(TFloatRect{10, 150, 200, 160});
  EXPECT_EQ(host.Log,
            (QStringList{QStringLiteral("added"), QStringLiteral("started"), QStringLiteral("added")}));
  EXPECT_EQ(sheet->CommandCount(), 2);

  // A pen stroke burnt into the tiles, and erased in part.
  T2DLineItem* stroke = sheet->DrawLineObject();
  stroke->SetPenColor(QStringLiteral("4278190335"));
  stroke->SetThickness(3);
  stroke->AddPoint(20, 20);
  stroke->AddPoint(100, 20);
  sheet->FlushLine();
  ASSERT_NE(sheet->LineLayer(0), nullptr);
  const int inked = InkCount(*sheet->LineLayer(0));
  EXPECT_GT(inked, 100);
  sheet->EraseAt(20, 20);
  const int left = InkCount(*sheet->LineLayer(0));
  EXPECT_LT(left, inked);
  EXPECT_GT(left, 0);
  EXPECT_TRUE(sheet->Modified());

  // Undo takes the line away and tells the host; redo brings it back.
  host.Log.clear();
  sheet->Undo();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
  EXPECT_EQ(host.Log, (QStringList{QStringLiteral("removed"), QStringLiteral("changed")}));
  sheet->Redo();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 2);

  // Saving writes the archive in the host's project folder and uploads it.
  ASSERT_TRUE(sheet->SaveConfig());
  ASSERT_EQ(host.Uploader.Uploads.size(), 1u);
  EXPECT_EQ(host.Uploader.Uploads[0].ProjectID, 42);
  EXPECT_EQ(host.Uploader.Uploads[0].PaperID, 11);
  EXPECT_EQ(host.Uploader.Uploads[0].File, QStringLiteral("11.zip"));
  EXPECT_FALSE(sheet->Modified());
  ASSERT_TRUE(QFileInfo::exists(Folder() + QStringLiteral("11.zip")));

  // Another host, another user, loads it: the same items and ink, read-only.
  TPlainSheetHost other(Folder());
  other.Uploader.Me = 8;
  auto copy = NewSheet(other, 11, 7);
  copy->LoadConfig();
  EXPECT_TRUE(copy->LoadReport().isEmpty()) << copy->LoadReport().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("11.zip")));
  ASSERT_EQ(copy->DrawObjectList().Count(), 2);
  EXPECT_EQ(copy->DrawObjectList()[0]->DrawStyte, DS_Rectangle);
  EXPECT_EQ(copy->DrawObjectList()[0]->Location(), (TFloatRect{40, 30, 120, 90}));
  EXPECT_EQ(copy->DrawObjectList()[1]->DrawStyte, DS_Straight);
  ASSERT_NE(copy->LineLayer(0), nullptr);
  EXPECT_EQ(InkCount(*copy->LineLayer(0)), left);
  EXPECT_FALSE(copy->CanEdit());
  copy->SetModified(true);
  EXPECT_FALSE(copy->Modified());
}

TEST_F(StandaloneSheetTest, DeletingTheCurrentItemReportsItInOrder) {
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 11, 7);
  T2DDrawObjectItem* item = sheet->CreateDrawObject(DS_Ellipse);
  host.Current = item;
  host.Log.clear();
  sheet->DeleteSelectObject();
  EXPECT_EQ(host.Log,
            (QStringList{QStringLiteral("removed"), QStringLiteral("deleted"), QStringLiteral("changed")}));
  EXPECT_EQ(host.Current, nullptr);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  EXPECT_FALSE(item->Visible());
  // Emptying the sheet tells the host before any item goes.
  host.Log.clear();
  sheet->Clean();
  EXPECT_EQ(host.Log, QStringList{QStringLiteral("freeing")});
}

TEST_F(StandaloneSheetTest, WithoutAHostItIsAPlainModel) {
  TSketraLayer sheet;
  sheet.Config()->SetCreatorOstrelID(0);
  T2DDrawObjectItem* item = sheet.CreateDrawObject(DS_Rectangle);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->PopupMenu, nullptr);
  EXPECT_EQ(sheet.CommandCount(), 0);
  EXPECT_EQ(sheet.TileColumns(), 0);
  EXPECT_FALSE(sheet.SaveConfig());
  sheet.SetVisible(false);
  EXPECT_FALSE(item->Visible());
}

// ---- drafts ------------------------------------------------------------------------------------

struct TSheetContent {
  QStringList Items;          // kind and JSON of each live item, in order
  std::vector<QImage> Tiles;  // every tile of the grid as straight ARGB (null: no tile)
};

TSheetContent ContentOf(const TSketraLayer& ASheet) {
  TSheetContent content;
  for (int i = 0; i < ASheet.DrawObjectList().Count(); ++i) {
    const T2DDrawObjectItem* item = ASheet.DrawObjectList()[i];
    content.Items << QString::number(item->DrawStyte) + QLatin1Char(':') + item->GetJsonString();
  }
  for (int i = 0; i < ASheet.TileColumns() * ASheet.TileRows(); ++i) {
    const TInkLayer* tile = ASheet.LineLayer(i);
    content.Tiles.push_back(tile != nullptr && tile->AnyInk() ? tile->ToImage() : QImage());
  }
  return content;
}

void Stroke(TSketraLayer& ASheet, int X1, int Y1, int X2, int Y2) {
  T2DLineItem* stroke = ASheet.DrawLineObject();
  stroke->SetPenColor(QStringLiteral("4278190335"));
  stroke->SetThickness(5);
  stroke->AddPoint(X1, Y1);
  stroke->AddPoint(X2, Y2);
  ASheet.FlushLine();
}

TSheetDraftHeader HeaderFor(const TSketraLayer& ASheet, qint32 AUser) {
  TSheetDraftHeader header;
  header.OstrelID = AUser;
  header.ProjectID = 42;
  header.PaperID = ASheet.Config()->PaperID();
  header.LocalID = QStringLiteral("a1b2");
  header.UpdateTime = 1700000000;
  header.UploadTime = 1690000000;
  header.PaperName = QStringLiteral("草稿 one");
  header.Color = QStringLiteral("4294901760");
  header.SavedAt = 1700000000123;
  return header;
}

TEST_F(StandaloneSheetTest, DraftKeepsTheSheetAsItWasWhenTheSnapshotWasTaken) {
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 11, 7);
  T2DDrawObjectItem* rect = sheet->CreateDrawObject(DS_Rectangle);
  rect->SetLocation(TFloatRect{40, 30, 120, 90});
  sheet->CreateDrawObject(DS_Straight)->SetLocation(TFloatRect{10, 150, 200, 160});
  // Ink across tile borders (128 px tiles over 300 x 200).
  Stroke(*sheet, 20, 20, 280, 180);
  const TSheetContent before = ContentOf(*sheet);
  ASSERT_GT(
      std::count_if(before.Tiles.begin(), before.Tiles.end(), [](const QImage& I) { return !I.isNull(); }),
      1);

  auto snapshot = TSheetDraftSnapshot::Take(*sheet, HeaderFor(*sheet, 7));
  // The user draws on while the draft is written: the draft keeps the moment of the snapshot.
  Stroke(*sheet, 20, 180, 280, 20);
  sheet->EraseAt(60, 48);
  rect->SetLocation(TFloatRect{0, 0, 10, 10});
  sheet->CreateDrawObject(DS_Ellipse);

  const QString file = sketra::drafts::DraftFolder(Folder()) + snapshot->Header().FileName();
  {
    TSheetDraftWriter writer;
    writer.Write(file, snapshot);
    writer.Flush();
  }
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("11.zip"));
  // No part file or extracted media beside it.
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files),
            QStringList{QStringLiteral("11.zip")});

  QString why;
  const auto header = sketra::drafts::ReadDraftHeader(file, &why);
  ASSERT_TRUE(header) << why.toStdString();
  EXPECT_EQ(header->ToJson(), HeaderFor(*sheet, 7).ToJson());

  auto copy = NewSheet(host, 11, 7);
  ASSERT_TRUE(sketra::drafts::LoadDraft(*copy, file, Folder(), 7, &why)) << why.toStdString();
  EXPECT_TRUE(copy->LoadReport().isEmpty()) << copy->LoadReport().join(QLatin1Char('\n')).toStdString();
  const TSheetContent after = ContentOf(*copy);
  EXPECT_EQ(after.Items, before.Items);
  ASSERT_EQ(after.Tiles.size(), before.Tiles.size());
  for (size_t i = 0; i < before.Tiles.size(); ++i) EXPECT_EQ(after.Tiles[i], before.Tiles[i]) << "tile " << i;
  // The header entry never lands in the project folder.
  EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("draft.header")));
}

TEST_F(StandaloneSheetTest, DraftIsRefusedForAnotherUserSheetOrWhenDamaged) {
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 11, 7);
  sheet->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{40, 30, 120, 90});
  const QString folder = sketra::drafts::DraftFolder(Folder());
  TSheetDraftWriter writer;
  writer.Write(folder + QStringLiteral("11.zip"), TSheetDraftSnapshot::Take(*sheet, HeaderFor(*sheet, 7)));
  // Another user's draft of the same project, and a damaged one.
  writer.Write(folder + QStringLiteral("12.zip"), [&] {
    auto header = HeaderFor(*sheet, 8);
    header.PaperID = 12;
    return TSheetDraftSnapshot::Take(*sheet, header);
  }());
  writer.Flush();
  QFile::copy(folder + QStringLiteral("11.zip"), folder + QStringLiteral("13.zip"));
  {
    QFile damaged(folder + QStringLiteral("13.zip"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.resize(damaged.size() / 2);
  }
  {
    QFile text(folder + QStringLiteral("14.zip"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
  }

  const auto drafts = sketra::drafts::ListDrafts(folder, 7, 42);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(QFileInfo(drafts[0].FileName).fileName(), QStringLiteral("11.zip"));
  EXPECT_TRUE(sketra::drafts::ListDrafts(folder, 7, 43).empty());

  struct TCase {
    const char* Name;
    QString File;
    qint32 PaperID, Creator, User;
  };
  const std::vector<TCase> cases{
      {"another user", folder + QStringLiteral("11.zip"), 11, 7, 8},
      {"another sheet", folder + QStringLiteral("11.zip"), 15, 7, 7},
      {"another creator", folder + QStringLiteral("11.zip"), 11, 9, 7},
      {"damaged", folder + QStringLiteral("13.zip"), 11, 7, 7},
      {"no archive", folder + QStringLiteral("14.zip"), 11, 7, 7},
      {"missing", folder + QStringLiteral("99.zip"), 11, 7, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto target = NewSheet(host, c.PaperID, c.Creator);
    target->CreateDrawObject(DS_Ellipse);
    QString why;
    EXPECT_FALSE(sketra::drafts::LoadDraft(*target, c.File, Folder(), c.User, &why));
    EXPECT_FALSE(why.isEmpty());
    // A refused draft leaves the sheet as it was.
    ASSERT_EQ(target->DrawObjectList().Count(), 1);
    EXPECT_EQ(target->DrawObjectList()[0]->DrawStyte, DS_Ellipse);
  }
}

TEST_F(StandaloneSheetTest, DraftWriterKeepsTheOrderOfWritesAndRemovals) {
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 0, 7);
  sheet->CreateDrawObject(DS_Rectangle);
  auto header = HeaderFor(*sheet, 7);
  EXPECT_EQ(header.FileName(), QStringLiteral("new-a1b2.zip"));
  const QString file = sketra::drafts::DraftFolder(Folder()) + header.FileName();
  QStringList done;
  std::mutex doneMutex;
  TSheetDraftWriter writer([&](const QString& AFile, bool AOk, bool AWrite, int) {
    std::lock_guard lock(doneMutex);
    done << QStringLiteral("%1 %2 %3").arg(QFileInfo(AFile).fileName()).arg(AOk).arg(AWrite);
  });
  for (int i = 0; i < 20; ++i) writer.Write(file, TSheetDraftSnapshot::Take(*sheet, header));
  writer.Remove(file);
  writer.Flush();
  EXPECT_FALSE(QFileInfo::exists(file));
  ASSERT_FALSE(done.isEmpty());
  EXPECT_EQ(done.last(), QStringLiteral("new-a1b2.zip 1 0"));
  // Waiting writes of the same file were merged into the newest.
  EXPECT_LT(done.size(), 21);
  writer.Write(file, TSheetDraftSnapshot::Take(*sheet, header));
  writer.Flush();
  EXPECT_TRUE(QFileInfo::exists(file));
  // A header that names a foreign path is no draft.
  header.PaperID = 0;
  header.LocalID = QStringLiteral("../x");
  EXPECT_FALSE(TSheetDraftHeader::FromJson(header.ToJson()));
}

// What a sheet leaves on disk is the user's alone, whatever the umask: the saved archive, the draft
// and its folder, and the files taken out of an archive.
TEST_F(StandaloneSheetTest, SavedArchivesDraftsAndTheirFilesAreTheUsersAlone) {
  const mode_t saved = ::umask(0);
  TPlainSheetHost host(Folder());
  auto sheet = NewSheet(host, 11, 7);
  sheet->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{10, 10, 60, 40});
  ASSERT_TRUE(sheet->SaveConfig());
  const QString draft = Folder() + QStringLiteral("Drafts/11.zip");
  TSheetDraftHeader header;
  header.OstrelID = 7;
  header.PaperID = 11;
  const bool drafted = TSheetDraftSnapshot::Take(*sheet, header)->Write(draft);
  const bool extracted = WriteFileAtomically(Folder() + QStringLiteral("0.audio"), QByteArray("sound"));
  ::umask(saved);
  ASSERT_TRUE(drafted);
  ASSERT_TRUE(extracted);
  const auto mode = [](const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(Folder() + QStringLiteral("11.zip")), 0600u);
  EXPECT_EQ(mode(Folder() + QStringLiteral("Drafts")), 0700u);
  EXPECT_EQ(mode(draft), 0600u);
  EXPECT_EQ(mode(Folder() + QStringLiteral("0.audio")), 0600u);
}

}  // namespace
