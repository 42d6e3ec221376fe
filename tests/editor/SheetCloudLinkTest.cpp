// A sheet saved and loaded through the editor's link to the cloud client, against the reference
// service: the one place where the sheets and the cloud meet.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/TSketraCloudSheetLink.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/CloudClientForService.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/host/ScopedEnv.h"

namespace {

class SheetCloudLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    QString error;
    ASSERT_TRUE(FService.Start(&error)) << error.toStdString();
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.path().toUtf8());
    FCloud = MakeCloudClient(FService, TCloudServiceProcess::kAlice, FService.AliceToken);
    FLink = std::make_unique<TSketraCloudSheetLink>(*FCloud);
    FPanel = MakePanel(*FLink);
  }

  void TearDown() override { LineTileSize = 128; }

  std::unique_ptr<T2DDrawPanel> MakePanel(TSheetCloudIntf& ACloud) {
    auto panel = std::make_unique<T2DDrawPanel>();
    panel->SetCloud(&ACloud);
    panel->SetProjectID(TCloudServiceProcess::kProject);
    panel->SetViewSize(300, 200);
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const QString file = FData.filePath(QStringLiteral("base.png"));
    image.save(file, "PNG");
    EXPECT_TRUE(panel->LoadPicture(file));
    panel->SetInited();
    return panel;
  }

  // A sheet the signed-in user creates on the service, shown on the panel.
  TSketraLayer* NewCloudSheet() {
    TSketraConfigItem record;
    EXPECT_TRUE(FCloud->CreateNewPaperLayer(TCloudServiceProcess::kProject, QStringLiteral("草图"),
                                            QStringLiteral("4294901760"), &record));
    TSketraLayer* sheet = FPanel->Create2DLayer(0x40FF0000u);
    sheet->Config()->SetPaperID(record.PaperID());
    sheet->Config()->SetCreatorOstrelID(record.CreatorOstrelID());
    sheet->Config()->SetIsNew(true);
    return sheet;
  }

  TCloudServiceProcess FService{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData;
  std::unique_ptr<TSketraCloud> FCloud;
  std::unique_ptr<TSketraCloudSheetLink> FLink;
  std::unique_ptr<T2DDrawPanel> FPanel;
};

TEST_F(SheetCloudLinkTest, SavedSheetComesBackFromTheService) {
  TSketraLayer* sheet = NewCloudSheet();
  ASSERT_TRUE(sheet->CanEdit());
  T2DDrawObjectItem* item = sheet->CreateDrawObject(DS_Rectangle);
  item->SetLocation(TFloatRect{20, 30, 120, 90});
  sheet->SetModified(true);
  const qint32 id = sheet->Config()->PaperID();

  ASSERT_TRUE(sheet->SaveConfig()) << FCloud->LastError()->GetShowErrorMsg().toStdString();
  EXPECT_FALSE(sheet->Modified());
  EXPECT_FALSE(sheet->Config()->IsNew());
  // The upload takes the local archive away; downloading brings the same sheet back.
  EXPECT_FALSE(QFile::exists(sheet->ArchiveFileName()));
  bool done = false;
  FCloud->SetOnConfigDownloadFinish([&done](TSketraCloud*, qint32, qint32) { done = true; });
  FCloud->DownloadConfig(id);
  ASSERT_TRUE(WaitUntil([&done] { return done; }));
  TSketraLayer* copy = FPanel->Create2DLayer(0x4000FF00u);
  copy->Config()->SetPaperID(id);
  copy->Config()->SetCreatorOstrelID(TCloudServiceProcess::kAlice);
  copy->LoadConfig();
  ASSERT_EQ(copy->DrawObjectList().Count(), 1);
  EXPECT_EQ(copy->DrawObjectList()[0]->DrawStyte, DS_Rectangle);
  EXPECT_EQ(copy->DrawObjectList()[0]->Location(), (TFloatRect{20, 30, 120, 90}));
}

TEST_F(SheetCloudLinkTest, RightsAndRefusalsComeFromTheSignedInUser) {
  // Bob's sheet is read-only for Alice: nothing to save.
  TSketraLayer* bobs = FPanel->Create2DLayer(0x400000FFu);
  bobs->Config()->SetPaperID(TCloudServiceProcess::kBobSheet);
  bobs->Config()->SetCreatorOstrelID(TCloudServiceProcess::kBob);
  EXPECT_FALSE(bobs->CanEdit());
  bobs->SetModified(true);
  EXPECT_FALSE(bobs->Modified());

  // A sheet that claims Alice as creator locally is still refused by the service: the save fails and
  // the sheet stays modified.
  bobs->Config()->SetCreatorOstrelID(TCloudServiceProcess::kAlice);
  bobs->CreateDrawObject(DS_Ellipse);
  bobs->SetModified(true);
  EXPECT_FALSE(bobs->SaveConfig());
  EXPECT_TRUE(bobs->Modified());
}

}  // namespace
