// The main window loading the demo project from the reference cloud service, as the host starts it:
// a session file for the session library, the project in the environment, the host's message
// endpoint beside the editor's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "editor/TIniFile.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/session/THostSession.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGTitleControl.h"
#include "uikit/TXGToolButton.h"

namespace {

constexpr qint32 kAlice = TCloudServiceProcess::kAlice;
constexpr qint32 kBob = TCloudServiceProcess::kBob;
constexpr qint32 kProject = TCloudServiceProcess::kProject;

class PaperEditorServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    QString error;
    ASSERT_TRUE(FService.Start(&error)) << error.toStdString();
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.filePath("appdata").toUtf8());
    FSessionFile =
        std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", FData.filePath("host/session").toUtf8());
    FProjectType = std::make_unique<ScopedEnv>("SKETRA_PROJECT_TYPE", QByteArray("0"));
    FCloudURL = std::make_unique<ScopedEnv>("SKETRA_CLOUD_URL", std::nullopt);
    TIpcResult opened;
    FHostBus = TMessageBus::Open(FData.filePath("run"), &opened);
    ASSERT_TRUE(FHostBus) << opened.Reason.toStdString();
    FHostBus->OnMessage = [this](const TIpcMessage& AMessage) { FHostGot.push_back(AMessage); };
    FEditorBus = TMessageBus::Open(FData.filePath("run"), &opened);
    ASSERT_TRUE(FEditorBus) << opened.Reason.toStdString();
  }

  void TearDown() override {
    FEditor.reset();
    LineTileSize = 128;
  }

  void SignIn(qint32 AUser, const QString& AToken) {
    THostSession s;
    s.Server = FService.BaseURL;
    s.UserID = AUser;
    s.NickName = AUser == kAlice ? QStringLiteral("张工") : QStringLiteral("李工");
    s.Token = AToken;
    s.MsgEndpoint = FHostBus->Handle();
    QString error;
    ASSERT_TRUE(s.Save(THostSession::FileName(), &error)) << error.toStdString();
  }

  // Opens the editor for a project as the host would and waits until the download has ended.
  void Open(qint32 AUser, const QString& AToken, qint32 AProject = kProject) {
    SignIn(AUser, AToken);
    FProjectID.reset();  // before the next one saves the state it puts back
    FProjectID = std::make_unique<ScopedEnv>("SKETRA_PROJECT_ID", QByteArray::number(AProject));
    FEditor = std::make_unique<TOstrelPaperEditor>(FEditorBus.get());
    FEditor->Cloud().SetBaseURL(FService.BaseURL);
    FEditor->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->Gauge()->isHidden(); }, 30000));
  }

  TSketraLayer* Sheet(qint32 APaperID) const { return FEditor->DrawPanel()->GetLayer(APaperID); }

  TIpcMessage Message(quint32 AMsg, qint64 AWParam, qint64 ALParam) const {
    TIpcMessage m;
    m.Msg = AMsg;
    m.WParam = static_cast<quint64>(AWParam);
    m.LParam = ALParam;
    return m;
  }

  TCloudServiceProcess FService{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData, FSessionFile, FProjectType, FProjectID, FCloudURL;
  std::unique_ptr<TMessageBus> FHostBus;
  std::unique_ptr<TMessageBus> FEditorBus;
  std::vector<TIpcMessage> FHostGot;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
};

TEST_F(PaperEditorServiceTest, LoadsTheDemoProjectToTheReadyState) {
  Open(kAlice, FService.AliceToken);
  EXPECT_EQ(FEditor->windowTitle(), QStringLiteral("示例楼层平面 - 示例设计组(1) - Sketra"));
  EXPECT_TRUE(FEditor->IsAllowWork());
  EXPECT_TRUE(FEditor->DrawPanel()->IsLoadPicture());
  EXPECT_TRUE(FEditor->DrawPanel()->Inited());
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 2);
  ASSERT_NE(Sheet(TCloudServiceProcess::kAliceSheet), nullptr);
  ASSERT_NE(Sheet(TCloudServiceProcess::kBobSheet), nullptr);
  EXPECT_TRUE(FEditor->DrawPanel()->ProjectString().startsWith(QStringLiteral("底图创建：张工(1)  ")));
  EXPECT_TRUE(FEditor->BtnSacleNum()->isVisibleTo(FEditor.get()));
  EXPECT_EQ(FEditor->BtnSacleNum()->Caption(), QStringLiteral("100%"));
  EXPECT_TRUE(FEditor->Component("BtnPaper")->isEnabled());
  EXPECT_TRUE(FEditor->Component("BtnHand")->isEnabled());
  // The picture was opened from the name the download wrote.
  EXPECT_EQ(FEditor->BasePictureFile(),
            TSketraCloud::BaseFileName(kProject, FEditor->ProjectInfo().FileType()));
  EXPECT_TRUE(QFileInfo::exists(FEditor->BasePictureFile()));

  // The list panel's height is kept for the next start.
  const QString paperIni = FEditor->PaperIniFile();
  FEditor.reset();
  EXPECT_EQ(TIniFile(paperIni).ReadInteger(QStringLiteral("PaperBox"), QStringLiteral("Height"), -1), 380);
}

TEST_F(PaperEditorServiceTest, PictureWhoseContentIsAnotherTypeLoads) {
  // A JPEG picture uploaded under a ".png" name: the service calls it png, the content says jpg.
  QImage image(320, 200, QImage::Format_RGB32);
  image.fill(QColor(200, 220, 240));
  const QString picture = FData.filePath(QStringLiteral("plan.png"));
  ASSERT_TRUE(image.save(picture, "JPG"));
  const QString project =
      FService
          .Admin({QStringLiteral("add-project"), QStringLiteral("--store"), FService.Store(),
                  QStringLiteral("外立面"), QStringLiteral("示例设计组"), QStringLiteral("alice"), picture})
          .trimmed();
  ASSERT_FALSE(project.isEmpty());
  Open(kAlice, FService.AliceToken, project.toInt());
  EXPECT_TRUE(FEditor->IsAllowWork()) << FEditor->LbTipInfo()->text().toStdString();
  EXPECT_EQ(FEditor->DrawPanel()->PictureWidth(), 320);
  EXPECT_TRUE(FEditor->BasePictureFile().endsWith(QStringLiteral(".jpg")));
  EXPECT_TRUE(QFileInfo::exists(FEditor->BasePictureFile()));
}

TEST_F(PaperEditorServiceTest, UnreadablePictureIsReportedAndGetsNoSheets) {
  const QString broken = FData.filePath(QStringLiteral("broken.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture at all");
  }
  const QString project =
      FService
          .Admin({QStringLiteral("add-project"), QStringLiteral("--store"), FService.Store(),
                  QStringLiteral("坏图"), QStringLiteral("示例设计组"), QStringLiteral("alice"), broken})
          .trimmed();
  ASSERT_FALSE(project.isEmpty());
  // The error box is modal: read it and close it as a user would.
  QStringList shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    if (auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget())) {
      shown << box->LbInfo()->text();
      box->BtnOkClick();
    }
  });
  closer.start(50);
  Open(kAlice, FService.AliceToken, project.toInt());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
  EXPECT_EQ(shown, QStringList{QStringLiteral("不支持的底图文件格式")});
  EXPECT_FALSE(FEditor->IsAllowWork());
  EXPECT_FALSE(FEditor->Component("BtnPaper")->isEnabled());
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 0);
}

TEST_F(PaperEditorServiceTest, StoredSettingsOrderTheLoadedSheets) {
  // The settings of an earlier run: Bob's sheet first (bottom), Alice's hidden, the bottom row selected.
  SignIn(kAlice, FService.AliceToken);
  {
    const QString folder = FData.filePath("appdata") + QStringLiteral("/Ostrel Files/Users/1/2DProjects/1/");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("1.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PaperListSort]\nValues=2;1\n[PaperListVisible]\nValues=1;0\n[PaperListCur]\nValues=1\n");
  }
  Open(kAlice, FService.AliceToken);
  const TPaperLayerList& list = FEditor->DrawPanel()->PaperLayerList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->Config()->PaperID(), TCloudServiceProcess::kBobSheet);
  EXPECT_EQ(list[1]->Config()->PaperID(), TCloudServiceProcess::kAliceSheet);
  EXPECT_TRUE(list[0]->Visible());
  EXPECT_FALSE(list[1]->Visible());
  EXPECT_EQ(FEditor->LastIndex(), 1);
  EXPECT_EQ(FEditor->DrawPanel()->CurPaperLayer(), list[0]);
}

TEST_F(PaperEditorServiceTest, TipTellsWhyTheCurrentSheetCannotBeEdited) {
  struct TCase {
    bool AsAlice;  // Alice manages the project's group, Bob does not
    qint32 Sheet;
    bool Visible;
    const char* Tip;  // empty: hidden
  };
  const TCase cases[] = {
      {true, TCloudServiceProcess::kBobSheet, true,
       "当前硫酸纸您无权编辑，您是当前云组组长可以删除该硫酸纸。"},
      {true, TCloudServiceProcess::kBobSheet, false, "当前硫酸纸被隐藏，您是当前云组组长可以删除该硫酸纸。"},
      {true, TCloudServiceProcess::kAliceSheet, false, "当前硫酸纸被隐藏，无法添加标注。"},
      {true, TCloudServiceProcess::kAliceSheet, true, ""},
      {false, TCloudServiceProcess::kAliceSheet, true, "当前硫酸纸您无权编辑。"},
      {false, TCloudServiceProcess::kAliceSheet, false, "当前硫酸纸被隐藏，而且您无权编辑。"},
  };
  bool openAsAlice = true;
  Open(kAlice, FService.AliceToken);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tip);
    if (c.AsAlice != openAsAlice) {
      FEditor.reset();
      Open(kBob, FService.BobToken);
      openAsAlice = c.AsAlice;
    }
    TSketraLayer* sheet = Sheet(c.Sheet);
    ASSERT_NE(sheet, nullptr) << FEditor->LbTipInfo()->text().toStdString() << " sheets "
                              << FEditor->DrawPanel()->PaperLayerList().Count();
    sheet->SetVisible(c.Visible);
    FEditor->DrawPanel()->SetCurPaperLayer(sheet);
    FEditor->UpdateTipInfo(sheet);
    EXPECT_EQ(FEditor->LbTipInfo()->text(), QString::fromUtf8(c.Tip));
    EXPECT_EQ(FEditor->LbTipInfo()->isVisibleTo(FEditor.get()), *c.Tip != 0);
  }
  // Another sheet than the current one changes nothing.
  const QString before = FEditor->LbTipInfo()->text();
  FEditor->UpdateTipInfo(Sheet(TCloudServiceProcess::kBobSheet));
  EXPECT_EQ(FEditor->LbTipInfo()->text(), before);
}

TEST_F(PaperEditorServiceTest, HostMessagesForAnotherUserOrProjectChangeNothing) {
  Open(kAlice, FService.AliceToken);
  TOstrelPaperEditor& e = *FEditor;
  const std::vector<TIpcMessage> ignored = {
      Message(e.AppCloseMessage(), kBob, 0),
      Message(e.AppActiveMessage(), kAlice, 2),
      Message(e.AppActiveMessage(), kAlice, -1),
      Message(e.AppActiveMessage(), kBob, kProject),
      Message(e.AppDeleteProjectMessage(), 2, 0),
      Message(e.AppDeleteProjectMessage(), 2, TCloudServiceProcess::kBobSheet),
      Message(e.AppUpdateProjectPaperMessage(), 2, TCloudServiceProcess::kBobSheet),
      Message(e.AppAddProjectPaperMessage(), kProject, 0),
      // The user's own sheet is never fetched again behind the editor's back.
      Message(e.AppUpdateProjectPaperMessage(), kProject, TCloudServiceProcess::kAliceSheet),
  };
  for (const TIpcMessage& m : ignored) {
    e.HostMessage(m);
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.IsNotifyClose());
    EXPECT_FALSE(e.IsFoceClose());
    EXPECT_FALSE(e.Cloud().IsBusy());
    EXPECT_EQ(e.DrawPanel()->PaperLayerList().Count(), 2);
  }
  QTest::qWait(200);
  EXPECT_TRUE(FHostGot.empty()) << "no activation reply for another user or project";
}

TEST_F(PaperEditorServiceTest, HostMessagesActOnTheLoadedProject) {
  Open(kAlice, FService.AliceToken);
  TOstrelPaperEditor& e = *FEditor;

  // Through the real endpoint: activation answers the host with the editor's handle.
  ASSERT_TRUE(FHostBus->Post(FEditorBus->Handle(), Message(e.AppActiveMessage(), kAlice, kProject)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FHostGot.empty(); }, 5000));
  EXPECT_EQ(FHostGot[0].Msg, e.AppActiveMessage());
  EXPECT_EQ(FHostGot[0].WParam, static_cast<quint64>(FEditorBus->Handle()));
  EXPECT_EQ(FHostGot[0].LParam, 0);

  // The report button of the title bar.
  FHostGot.clear();
  e.TitleCtl()->Button(sbReport)->OnClick(e.TitleCtl()->Button(sbReport));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FHostGot.empty(); }, 5000));
  EXPECT_EQ(FHostGot[0].Msg, 5069u);
  EXPECT_EQ(FHostGot[0].WParam, 4u);

  // Another user changed Bob's sheet: it is fetched again and shown (here: it was hidden).
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  bobs->SetVisible(false);
  e.HostMessage(Message(e.AppUpdateProjectPaperMessage(), kProject, TCloudServiceProcess::kBobSheet));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bobs->Visible(); }, 15000));

  // One sheet deleted on the host.
  e.HostMessage(Message(e.AppDeleteProjectMessage(), kProject, TCloudServiceProcess::kBobSheet));
  EXPECT_EQ(Sheet(TCloudServiceProcess::kBobSheet), nullptr);
  EXPECT_EQ(e.DrawPanel()->PaperLayerList().Count(), 1);
  EXPECT_TRUE(e.isVisible());

  // The whole project deleted: the window closes without a question, unsaved sheets or not.
  e.CreateNewSketra(kDefaultPaperColor);
  e.HostMessage(Message(e.AppDeleteProjectMessage(), kProject, 0));
  EXPECT_TRUE(e.IsFoceClose());
  EXPECT_FALSE(e.isVisible());
}

TEST_F(PaperEditorServiceTest, ShareToGroupPostsTheGroupAndTheProject) {
  Open(kAlice, FService.AliceToken);
  ASSERT_FALSE(FEditor->Component("btnSave")->isEnabled()) << "nothing unsaved: no question";
  FHostGot.clear();
  FEditor->BtnCopyToCloudClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FHostGot.empty(); }, 5000));
  EXPECT_EQ(FHostGot[0].Msg, 5070u);
  EXPECT_EQ(FHostGot[0].WParam, static_cast<quint64>(FEditor->ProjectInfo().GroupID()));
  EXPECT_EQ(FEditor->ProjectInfo().GroupID(), 1);
  EXPECT_EQ(FHostGot[0].LParam, kProject);

  // With an unsaved sheet the user is asked first; closing the question stops the share.
  FEditor->CreateNewSketra(kDefaultPaperColor);
  FHostGot.clear();
  QStringList asked;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&asked] {
    if (auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget())) {
      asked << box->LbInfo()->text();
      box->close();
    }
  });
  closer.start(30);
  FEditor->BtnCopyToCloudClick();
  closer.stop();
  EXPECT_EQ(asked, QStringList{QStringLiteral("您有硫酸纸未保存，是否先保存？")});
  QTest::qWait(200);
  EXPECT_TRUE(FHostGot.empty());
}

TEST_F(PaperEditorServiceTest, CloseFromTheHostAndWhenTheHostIsGone) {
  Open(kAlice, FService.AliceToken);
  ASSERT_TRUE(FHostBus->Post(FEditorBus->Handle(), Message(FEditor->AppCloseMessage(), kAlice, 0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->isVisible(); }, 5000));
  EXPECT_TRUE(FEditor->IsNotifyClose());
  EXPECT_FALSE(FEditor->TmrSign().isActive());

  // The host signed the user out: the watch closes the window as if asked.
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  EXPECT_TRUE(FEditor->TmrSign().isActive());
  EXPECT_EQ(FEditor->TmrSign().interval(), 10000);
  QFile::remove(THostSession::FileName());
  FEditor->tmrSignTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->isVisible(); }, 5000));
  EXPECT_TRUE(FEditor->IsNotifyClose());
}

TEST_F(PaperEditorServiceTest, FailedDownloadShowsItsErrorCode) {
  Open(kAlice, FService.AliceToken, 999);
  EXPECT_TRUE(FEditor->LbTipInfo()->text().startsWith(QStringLiteral("提示：加载项目失败，错误码 ")))
      << FEditor->LbTipInfo()->text().toStdString();
  EXPECT_TRUE(FEditor->LbTipInfo()->isVisibleTo(FEditor.get()));
  EXPECT_TRUE(FEditor->Gauge()->isHidden());
  EXPECT_FALSE(FEditor->IsAllowWork());
  EXPECT_FALSE(FEditor->Component("BtnPaper")->isEnabled());
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 0);
  EXPECT_EQ(FEditor->windowTitle(), QStringLiteral("Sketra"));
}

}  // namespace
