// The main window loading the demo project from the reference cloud service, as the host starts it:
// a session file for the session library, the project in the environment, the host's message
// endpoint beside the editor's.
#include "drawing/T2DAffineLineItem.h"
#include "drawing/TLinePoint.h"
#include "editor/TSheetListPanel.h"
#include "editor/TSketraCloudSheetLink.h"
#include "editor/TfrmSetPaperColor.h"
#include "tests/editor/PaperEditorServiceFixture.h"
#include "uikit/TXGImageButton.h"

namespace {

using namespace editor_service_test;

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
  EXPECT_TRUE(FEditor->StatusBar().BtnSacleNum()->isVisibleTo(FEditor.get()));
  EXPECT_EQ(FEditor->StatusBar().BtnSacleNum()->Caption(), QStringLiteral("100%"));
  EXPECT_TRUE(FEditor->Component("BtnPaper")->isEnabled());
  EXPECT_TRUE(FEditor->Component("BtnHand")->isEnabled());
  // The picture was opened from the name the download wrote.
  EXPECT_EQ(FEditor->ProjectLoad().BasePictureFile(),
            TSketraCloud::BaseFileName(kProject, FEditor->ProjectInfo().FileType()));
  EXPECT_TRUE(QFileInfo::exists(FEditor->ProjectLoad().BasePictureFile()));

  // The list panel's height is kept for the next start.
  const QString paperIni = FEditor->SheetList().Settings().PaperIniFile();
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
  EXPECT_TRUE(FEditor->IsAllowWork()) << FEditor->StatusBar().LbTipInfo()->text().toStdString();
  EXPECT_EQ(FEditor->DrawPanel()->PictureWidth(), 320);
  EXPECT_TRUE(FEditor->ProjectLoad().BasePictureFile().endsWith(QStringLiteral(".jpg")));
  EXPECT_TRUE(QFileInfo::exists(FEditor->ProjectLoad().BasePictureFile()));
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
  EXPECT_EQ(FEditor->SheetList().LastIndex(), 1);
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
    ASSERT_NE(sheet, nullptr) << FEditor->StatusBar().LbTipInfo()->text().toStdString() << " sheets "
                              << FEditor->DrawPanel()->PaperLayerList().Count();
    sheet->SetVisible(c.Visible);
    FEditor->DrawPanel()->SetCurPaperLayer(sheet);
    FEditor->StatusBar().UpdateTipInfo(sheet);
    EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), QString::fromUtf8(c.Tip));
    EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->isVisibleTo(FEditor.get()), *c.Tip != 0);
  }
  // Another sheet than the current one changes nothing.
  const QString before = FEditor->StatusBar().LbTipInfo()->text();
  FEditor->StatusBar().UpdateTipInfo(Sheet(TCloudServiceProcess::kBobSheet));
  EXPECT_EQ(FEditor->StatusBar().LbTipInfo()->text(), before);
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
  e.SheetList().CreateNewSketra(kDefaultPaperColor);
  e.HostMessage(Message(e.AppDeleteProjectMessage(), kProject, 0));
  EXPECT_TRUE(e.IsFoceClose());
  EXPECT_FALSE(e.isVisible());
}

TEST_F(PaperEditorServiceTest, ShareToGroupPostsTheGroupAndTheProject) {
  Open(kAlice, FService.AliceToken);
  ASSERT_FALSE(FEditor->Component("btnSave")->isEnabled()) << "nothing unsaved: no question";
  FHostGot.clear();
  FEditor->SaveFlow().BtnCopyToCloudClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FHostGot.empty(); }, 5000));
  EXPECT_EQ(FHostGot[0].Msg, 5070u);
  EXPECT_EQ(FHostGot[0].WParam, static_cast<quint64>(FEditor->ProjectInfo().GroupID()));
  EXPECT_EQ(FEditor->ProjectInfo().GroupID(), 1);
  EXPECT_EQ(FHostGot[0].LParam, kProject);

  // With an unsaved sheet the user is asked first; closing the question stops the share.
  FEditor->SheetList().CreateNewSketra(kDefaultPaperColor);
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
  FEditor->SaveFlow().BtnCopyToCloudClick();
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
  EXPECT_TRUE(
      FEditor->StatusBar().LbTipInfo()->text().startsWith(QStringLiteral("提示：加载项目失败，错误码 ")))
      << FEditor->StatusBar().LbTipInfo()->text().toStdString();
  EXPECT_TRUE(FEditor->StatusBar().LbTipInfo()->isVisibleTo(FEditor.get()));
  EXPECT_TRUE(FEditor->StatusBar().Gauge()->isHidden());
  EXPECT_FALSE(FEditor->IsAllowWork());
  EXPECT_FALSE(FEditor->Component("BtnPaper")->isEnabled());
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 0);
  EXPECT_EQ(FEditor->windowTitle(), QStringLiteral("Sketra"));
}

TEST_F(PaperEditorServiceTest, SaveCreatesANewSheetOnTheServiceAndUploadsIt) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().CreateNewSketra(0x40FF0000u);
  TSketraLayer* sheet = FEditor->DrawPanel()->CurPaperLayer();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->Config()->PaperID(), 0);
  Draw(sheet, TFloatRect{20, 30, 120, 90});
  ASSERT_TRUE(sheet->Modified());

  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
  const qint32 id = sheet->Config()->PaperID();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(sheet->Modified());
  EXPECT_FALSE(sheet->Config()->IsNew());
  // Shown as saved in the sheet list from now on, with the time of this upload.
  EXPECT_NEAR(sheet->Config()->UploadTime(), QDateTime::currentSecsSinceEpoch(), 60);
  EXPECT_FALSE(FEditor->SaveFlow().IsSaving());
  EXPECT_TRUE(FEditor->StatusBar().LbTipInfo()->isHidden());
  EXPECT_FALSE(FEditor->Component("btnSave")->isEnabled());

  // A second save uploads the same sheet again without creating another.
  Draw(sheet, TFloatRect{150, 40, 200, 80});
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
  EXPECT_EQ(sheet->Config()->PaperID(), id);
  EXPECT_FALSE(sheet->Modified());

  // Opened again, the project has the sheet as it was saved.
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 3);
  TSketraLayer* back = Sheet(id);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->DrawObjectList().Count(), 2);
  EXPECT_EQ(back->DrawObjectList()[0]->Location(), (TFloatRect{20, 30, 120, 90}));
  EXPECT_EQ(back->DrawObjectList()[1]->Location(), (TFloatRect{150, 40, 200, 80}));
  ASSERT_GT(back->LineLayerCount(), 0);
  ASSERT_NE(back->LineLayer(0), nullptr);
  EXPECT_TRUE(back->LineLayer(0)->AnyInk());
  EXPECT_FALSE(back->Modified());
}

TEST_F(PaperEditorServiceTest, CtrlSWhileTypingIntoANoteUploadsTheTypedText) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  FEditor->SheetList().SelectPaperLayer(sheet, true);
  auto* note = dynamic_cast<T2DTextItem*>(FEditor->DrawPanel()->Add2DControl(CS_ColorText, 120, 100));
  ASSERT_NE(note, nullptr);
  bool saved = false;
  ASSERT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  ASSERT_TRUE(saved);
  ASSERT_FALSE(sheet->Modified());

  // A double click on the note, a few keys, Ctrl+S: nothing clicked in between.
  const TFloatRect r = note->ViewRect();
  QTest::mouseDClick(FEditor->PaintBox(), Qt::LeftButton, {},
                     QPoint(RoundEven((r.Left + r.Right) / 2), RoundEven((r.Top + r.Bottom) / 2)));
  ASSERT_TRUE(FEditor->Keys().IsTextEditorFocused());
  for (Qt::Key key : {Qt::Key_P, Qt::Key_I, Qt::Key_P, Qt::Key_E})
    QTest::keyClick(FEditor->windowHandle(), key);
  EXPECT_TRUE(Answering(DR_OK, [&] {
                QTest::keyClick(FEditor->windowHandle(), Qt::Key_S, Qt::ControlModifier);
              }).empty());
  EXPECT_FALSE(sheet->Modified()) << "saved";
  EXPECT_TRUE(FEditor->Keys().IsTextEditorFocused()) << "the user goes on typing";
  EXPECT_EQ(FEditor->PaintBox()->Editor()->toPlainText(), QStringLiteral("pipe")) << "Ctrl+S typed nothing";
  // Nothing left to ask about.
  EXPECT_TRUE(Answering(DR_No, [&] { FEditor->close(); }).empty());
  EXPECT_FALSE(FEditor->isVisible());

  // What the service holds, as the next start shows it.
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  QStringList texts;
  for (int i = 0; i < sheet->DrawObjectList().Count(); ++i)
    if (const auto* text = dynamic_cast<const T2DTextItem*>(sheet->DrawObjectList()[i]))
      texts << text->Text();
  EXPECT_EQ(texts, QStringList{QStringLiteral("pipe")});
}

TEST_F(PaperEditorServiceTest, SaveWithNothingModifiedReportsNothing) {
  Open(kAlice, FService.AliceToken);
  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
}

TEST_F(PaperEditorServiceTest, FailedSaveKeepsTheSheetModifiedAndItsArchive) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  FService.Stop();

  bool saved = true;
  const auto shown = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Text.startsWith(QStringLiteral("保存硫酸纸失败,"))) << shown[0].Text.toStdString();
  EXPECT_TRUE(shown[0].Text.contains(FEditor->Cloud().LastError()->GetShowErrorMsg()));
  EXPECT_FALSE(FEditor->Cloud().LastError()->GetShowErrorMsg().isEmpty());
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(QFileInfo(sheet->ArchiveFileName()).isFile());
  EXPECT_TRUE(shown[0].Text.contains(QDir::toNativeSeparators(sheet->ArchiveFileName())));

  // A sheet the service never got stays local and modified, with no id.
  FEditor->SheetList().CreateNewSketra(0x40FF0000u);
  TSketraLayer* fresh = FEditor->DrawPanel()->CurPaperLayer();
  Draw(fresh, TFloatRect{5, 5, 25, 25});
  sheet->SetModified(false);
  const auto again = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0].Text.startsWith(QStringLiteral("保存硫酸纸失败,")));
  EXPECT_EQ(fresh->Config()->PaperID(), 0);
  EXPECT_TRUE(fresh->Modified());
}

// An item the archive's reader would skip is never written in its place: the save fails and names the
// item, the sheet keeps its changes, and once the item goes the sheet saves and loads again. (A
// vector pen stroke is not bounded while drawn; 100,000 points take some 5 MB of JSON.)
TEST_F(PaperEditorServiceTest, AnItemTooLargeToReadBackFailsTheSaveAndSaysWhich) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  auto* pen = dynamic_cast<T2DAffineLineItem*>(sheet->CreateDrawObject(DS_AffineLine));
  ASSERT_NE(pen, nullptr);
  for (int i = 0; i < 100000; ++i)
    pen->PointList()->Add(std::make_unique<TLinePoint>(100.123456f + i % 97, 50.654321f + i % 89));
  pen->SetLocation(TFloatRect{90, 40, 200, 150});
  const int items = sheet->DrawObjectList().Count();
  const int position = sheet->DrawObjectList().IndexOf(pen) + 1;

  bool saved = true;
  const auto shown = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text.section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("保存硫酸纸失败,第%1个标注太大，无法保存").arg(position));
  EXPECT_TRUE(sheet->Modified());
  // Its draft cannot be written either, and the user is told why.
  const auto drafted = Answering(DR_OK, [&] {
    FEditor->Drafts().WriteDrafts(true);
    QTest::qWait(1500);
  });
  ASSERT_EQ(drafted.size(), 1u);
  EXPECT_TRUE(drafted[0].Text.startsWith(QStringLiteral("硫酸纸草稿写入失败,错误：硫酸纸上的标注太大\n")))
      << drafted[0].Text.toStdString();

  FEditor->DrawPanel()->SetCurDrawObject(pen);
  sheet->DeleteSelectObject();
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->DrawObjectList().Count(), items - 1);
}

TEST_F(PaperEditorServiceTest, SheetDeletedOnTheCloudIsNamedKeptAndTheOthersStillSave) {
  // A second sheet of Alice's, so that two of hers are open.
  std::unique_ptr<TSketraCloud> other = MakeCloudClient(FService, kAlice, FService.AliceToken);
  TSketraConfigItem created;
  ASSERT_TRUE(other->CreateNewPaperLayer(kProject, QString(), QStringLiteral("4294901760"), &created));
  Open(kAlice, FService.AliceToken);
  std::vector<TSketraLayer*> mine;
  const TPaperLayerList& list = FEditor->DrawPanel()->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->CanEdit()) mine.push_back(list[i]);
  ASSERT_EQ(mine.size(), 2u);
  // The first of them in saving order goes, so the save has to carry on past it.
  TSketraLayer* deleted = mine[0];
  TSketraLayer* kept = mine[1];
  Draw(deleted, TFloatRect{10, 10, 60, 60});
  Draw(kept, TFloatRect{70, 20, 140, 90});
  ASSERT_TRUE(other->DeletePaperLayer(kProject, deleted->Config()->PaperID()))
      << other->LastError()->GetShowErrorMsg().toStdString();

  bool saved = true;
  const auto shown = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(shown.size(), 1u);
  const QString expected =
      QStringLiteral("保存硫酸纸失败,硫酸纸「%1」已在云端被删除").arg(deleted->Config()->PaperName());
  EXPECT_TRUE(shown[0].Text.startsWith(expected)) << shown[0].Text.toStdString();
  EXPECT_FALSE(deleted->Config()->PaperName().isEmpty());
  // Its work stays on disk, named in the message, and the sheet stays unsaved.
  EXPECT_TRUE(deleted->Modified());
  EXPECT_TRUE(QFileInfo(deleted->ArchiveFileName()).isFile());
  EXPECT_TRUE(shown[0].Text.contains(QDir::toNativeSeparators(deleted->ArchiveFileName())));
  // The other sheet went through.
  EXPECT_FALSE(kept->Modified());
  const qint32 keptID = kept->Config()->PaperID();

  // Opened again, the project has the saved sheet with its new rectangle and not the deleted one.
  const qint32 deletedID = deleted->Config()->PaperID();
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  EXPECT_EQ(Sheet(deletedID), nullptr);
  TSketraLayer* back = Sheet(keptID);
  ASSERT_NE(back, nullptr);
  ASSERT_GE(back->DrawObjectList().Count(), 1);
  EXPECT_EQ(back->DrawObjectList()[back->DrawObjectList().Count() - 1]->Location(),
            (TFloatRect{70, 20, 140, 90}));
}

TEST_F(PaperEditorServiceTest, CloseAsksAboutUnsavedSheetsByWhoAsked) {
  const QString kLoseText = QStringLiteral("您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？");
  const QString kSaveText = QStringLiteral("您有硫酸纸未保存，是否需要保存？");
  enum TWho { User, Host, Deleted };
  struct TCase {
    const char* Name;
    bool Modified;
    TWho Who;
    TDialogResult Answer;  // the user's close: DR_Yes "保存并退出", DR_No "不保存", DR_Cancel "取消"
    bool ServiceDown;
    QStringList Asked;  // the questions, in order; a failure box after them is checked on its own
    bool Closes;
    bool Saved = false;      // the answer saved the sheet
    bool Minimised = false;  // the question comes over the window restored
  };
  const std::vector<TCase> cases = {
      {"user, nothing modified", false, User, DR_Yes, false, {}, true},
      {"user, unsaved, save and close", true, User, DR_Yes, false, {kLoseText}, true, true},
      {"user, unsaved, do not save", true, User, DR_No, false, {kLoseText}, true},
      {"user, unsaved, cancel", true, User, DR_Cancel, false, {kLoseText}, false},
      {"user, unsaved, box closed", true, User, DR_None, false, {kLoseText}, false},
      {"user, unsaved, cancel, minimised", true, User, DR_Cancel, false, {kLoseText}, false, false, true},
      {"host, unsaved, no", true, Host, DR_No, false, {kSaveText}, true},
      {"host, unsaved, yes", true, Host, DR_Yes, false, {kSaveText}, true, true},
      {"project deleted, unsaved", true, Deleted, DR_Yes, false, {}, true},
      // The service stops after the window opened, and serves again after the case.
      {"user, unsaved, save and close, save fails", true, User, DR_Yes, true, {kLoseText}, false},
      {"host, unsaved, yes, save fails", true, Host, DR_Yes, true, {kSaveText}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(kAlice, FService.AliceToken);
    TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
    ASSERT_NE(sheet, nullptr);
    if (c.Modified) Draw(sheet, TFloatRect{10, 10, 60, 60});
    if (c.ServiceDown) FService.Stop();
    if (c.Minimised) {
      FEditor->showMinimized();
      ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->isMinimized(); }, 5000));
    }
    const QString archive = sheet->ArchiveFileName();

    const auto shown = Answering(c.Answer, [&] {
      if (c.Who == User)
        FEditor->close();
      else if (c.Who == Host)
        FEditor->HostMessage(Message(FEditor->AppCloseMessage(), kAlice, 0));
      else
        FEditor->HostMessage(Message(FEditor->AppDeleteProjectMessage(), kProject, 0));
    });
    ASSERT_GE(shown.size(), static_cast<size_t>(c.Asked.size()));
    for (qsizetype i = 0; i < c.Asked.size(); ++i) {
      EXPECT_EQ(shown[static_cast<size_t>(i)].Text, c.Asked[i]);
      EXPECT_EQ(shown[static_cast<size_t>(i)].Title, QStringLiteral("Sketra"));
    }
    EXPECT_EQ(!FEditor->isVisible(), c.Closes);
    if (c.Minimised) {
      EXPECT_FALSE(FEditor->isMinimized());
    }
    if (c.ServiceDown) {
      // The failure is shown, names the archive, and the archive stays in the project folder.
      ASSERT_EQ(shown.size(), static_cast<size_t>(c.Asked.size()) + 1);
      EXPECT_TRUE(shown.back().Text.startsWith(QStringLiteral("保存硫酸纸失败,")));
      EXPECT_TRUE(shown.back().Text.contains(QDir::toNativeSeparators(archive)));
      EXPECT_TRUE(QFileInfo(archive).isFile());
      EXPECT_TRUE(sheet->Modified());
    } else {
      EXPECT_EQ(shown.size(), static_cast<size_t>(c.Asked.size()));
      EXPECT_EQ(sheet->Modified(), c.Modified && !c.Saved);
    }
    FEditor.reset();
    if (c.ServiceDown) {
      QString why;
      ASSERT_TRUE(FService.Serve(&why)) << why.toStdString();
    }
  }
}

TEST_F(PaperEditorServiceTest, WindowStaysWhileSavingAndAHostCloseWaitsForTheSave) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);

  // Posted before the save starts, so it runs inside the busy window's loop before the worker starts.
  auto duringSave = [&](const std::function<void()>& AAction) {
    QMetaObject::invokeMethod(FEditor.get(), AAction, Qt::QueuedConnection);
    bool saved = false;
    EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
    return saved;
  };

  Draw(sheet, TFloatRect{10, 10, 60, 60});
  bool closed = true, saving = false, busyShown = false;
  EXPECT_TRUE(duringSave([&] {
    saving = FEditor->SaveFlow().IsSaving();
    busyShown = dynamic_cast<TFrmSaveDlg*>(QApplication::activeModalWidget()) != nullptr;
    closed = FEditor->close();
  }));
  EXPECT_TRUE(saving);
  EXPECT_TRUE(busyShown);
  EXPECT_FALSE(closed);
  QTest::qWait(50);
  EXPECT_TRUE(FEditor->isVisible());
  EXPECT_FALSE(sheet->Modified());

  // The host's close is kept until the save is over; nothing is unsaved then, so it just closes.
  Draw(sheet, TFloatRect{20, 20, 70, 70});
  EXPECT_TRUE(duringSave([&] { FEditor->HostMessage(Message(FEditor->AppCloseMessage(), kAlice, 0)); }));
  EXPECT_FALSE(sheet->Modified());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->isVisible(); }, 5000));
  EXPECT_TRUE(FEditor->IsNotifyClose());
}

// ---- the sheet list against the service ----------------------------------------------------------

// The list row that shows a sheet, -1 when none does.
int RowOf(const TOstrelPaperEditor& AEditor, qint32 APaperID) {
  for (int r = 0; r < AEditor.DrawPanel()->PaperLayerList().Count(); ++r)
    if (AEditor.SheetList().PaperOfRow(r)->Config()->PaperID() == APaperID) return r;
  return -1;
}

TXGMenuItem* PaperMenuItem(const TOstrelPaperEditor& AEditor, const QString& ACaption) {
  TXGMenuItem& items = AEditor.SheetList().PpMenuPaper()->Items();
  for (int i = 0; i < items.Count(); ++i)
    if (items.Item(i)->Caption == ACaption) return items.Item(i);
  return nullptr;
}

TEST_F(PaperEditorServiceTest, RowMenuFollowsTheUsersRole) {
  struct TCase {
    const char* Label;
    bool AsAlice;  // Alice manages the project's group, Bob does not
    qint32 Sheet;  // 0: no row selected
    bool Rename;
    bool Delete;
  };
  const TCase cases[] = {
      {"manager, her own sheet", true, TCloudServiceProcess::kAliceSheet, true, true},
      {"manager, another's sheet", true, TCloudServiceProcess::kBobSheet, true, true},
      {"manager, no row", true, 0, false, true},
      {"creator, his own sheet", false, TCloudServiceProcess::kBobSheet, true, true},
      {"neither, another's sheet", false, TCloudServiceProcess::kAliceSheet, false, false},
      {"neither, no row", false, 0, false, false},
  };
  bool openAsAlice = true;
  Open(kAlice, FService.AliceToken);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    if (c.AsAlice != openAsAlice) {
      FEditor.reset();
      Open(kBob, FService.BobToken);
      openAsAlice = c.AsAlice;
    }
    FEditor->SheetList().ShowPaperList(true);
    FEditor->SheetList().PaperListBox()->SetItemIndex(c.Sheet != 0 ? RowOf(*FEditor, c.Sheet) : -1);
    FEditor->SheetList().ppMenuPaperPopup();
    EXPECT_EQ(PaperMenuItem(*FEditor, QStringLiteral("重命名"))->Enabled, c.Rename);
    EXPECT_EQ(PaperMenuItem(*FEditor, QStringLiteral("更改颜色"))->Enabled, c.Rename);
    EXPECT_EQ(PaperMenuItem(*FEditor, QStringLiteral("删除硫酸纸"))->Enabled, c.Delete);
    EXPECT_EQ(PaperMenuItem(*FEditor, QStringLiteral("位置"))->Enabled, c.Sheet != 0);
  }
}

TEST_F(PaperEditorServiceTest, RenameReachesTheServiceUnlessItRefuses) {
  Open(kAlice, FService.AliceToken);
  // The demo's sheets are known to the service but were never uploaded: renamed there all the same.
  ASSERT_EQ(Sheet(TCloudServiceProcess::kAliceSheet)->Config()->UploadTime(), 0);
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  TModalLog seen =
      DriveModals({TypeText(QStringLiteral("二层改造"))}, [&] { FEditor->SheetList().nRenamePaperClick(); });
  ASSERT_EQ(seen.size(), 1u) << seen.back().toStdString();
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet)->Config()->PaperName(), QStringLiteral("二层改造"));

  // Only its creator may rename a sheet, whoever manages the group.
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  const QString bobsName = bobs->Config()->PaperName();
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kBobSheet));
  seen = DriveModals({TypeText(QStringLiteral("别人的")), PressOk()},
                     [&] { FEditor->SheetList().nRenamePaperClick(); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].startsWith(QStringLiteral("box:重命名失败，错误："))) << seen[1].toStdString();
  EXPECT_EQ(bobs->Config()->PaperName(), bobsName);

  // A new window reads the names from the service.
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet)->Config()->PaperName(), QStringLiteral("二层改造"));
  EXPECT_EQ(Sheet(TCloudServiceProcess::kBobSheet)->Config()->PaperName(), bobsName);
}

// The colour chooser, answered with its blue button.
void ChooseBlue(QWidget* AWindow) {
  auto* chooser = dynamic_cast<TfrmSetPaperColor*>(AWindow);
  ASSERT_NE(chooser, nullptr);
  chooser->BtnBlue()->OnClick(chooser->BtnBlue());
}

void ChooseYellow(QWidget* AWindow) {
  auto* chooser = dynamic_cast<TfrmSetPaperColor*>(AWindow);
  ASSERT_NE(chooser, nullptr);
  chooser->btnYellow()->OnClick(chooser->btnYellow());
}

TEST_F(PaperEditorServiceTest, RecolourReachesTheServiceForTheCreatorOnly) {
  const QString blue = QString::number(TfrmSetPaperColor::BlueColor);
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().ShowPaperList(true);
  T2DDrawPanel* panel = FEditor->DrawPanel();
  panel->SetViewSize(300, 200);
  TSketraLayer* mine = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(mine->Config()->Color(), blue);
  const qint32 before = mine->Config()->UpdateTime();
  TBitmap32 view;
  panel->PaintView(view);
  const QImage old = view.Image().copy();

  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  FEditor->SheetList().ppMenuPaperPopup();
  ASSERT_TRUE(PaperMenuItem(*FEditor, QStringLiteral("更改颜色"))->Enabled);
  TModalLog seen =
      DriveModals({ChooseBlue}, [&] { PaperMenuItem(*FEditor, QStringLiteral("更改颜色"))->Click(); });
  ASSERT_EQ(seen.size(), 1u) << "the chooser";
  EXPECT_EQ(mine->Config()->Color(), blue);
  EXPECT_GE(mine->Config()->UpdateTime(), before);
  EXPECT_FALSE(mine->Modified()) << "nothing of its archive changed";
  // The view shows the new wash at once, as a paint from nothing does.
  panel->PaintView(view);
  TBitmap32 fresh;
  panel->PaintViewFromScratch(fresh);
  EXPECT_EQ(view.Image(), fresh.Image());
  EXPECT_NE(view.Image(), old);

  // The group's manager may rename and recolour by the menu's rule, but the service lets only the
  // creator change a sheet: refused, said so, and the colour stays.
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  const QString bobsColour = bobs->Config()->Color();
  ASSERT_NE(bobsColour, QString::number(TfrmSetPaperColor::YellowColor));
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kBobSheet));
  seen = DriveModals({ChooseYellow, PressOk()}, [&] { FEditor->SheetList().nRecolorPaperClick(); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].startsWith(QStringLiteral("box:更改颜色失败，错误："))) << seen[1].toStdString();
  EXPECT_EQ(bobs->Config()->Color(), bobsColour);

  // Bob, who neither created Alice's sheet nor manages the group, is not offered the command.
  FEditor.reset();
  Open(kBob, FService.BobToken);
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet)->Config()->Color(), blue) << "as the service has it";
  EXPECT_EQ(Sheet(TCloudServiceProcess::kBobSheet)->Config()->Color(), bobsColour);
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  FEditor->SheetList().ppMenuPaperPopup();
  EXPECT_FALSE(PaperMenuItem(*FEditor, QStringLiteral("更改颜色"))->Enabled);
  // And had it run regardless, the service would have refused it.
  seen = DriveModals({ChooseYellow, PressOk()}, [&] { FEditor->SheetList().nRecolorPaperClick(); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].startsWith(QStringLiteral("box:更改颜色失败，错误："))) << seen[1].toStdString();
}

// How far apart the plan's walls and its paper lie in AView, in mean grey level: the pixels where
// the picture is dark against those where it is light.
double PlanContrast(const QImage& APicture, const QImage& AView) {
  double dark = 0, light = 0;
  int darkCount = 0, lightCount = 0;
  for (int y = 0; y < AView.height() && y < APicture.height(); ++y) {
    for (int x = 0; x < AView.width() && x < APicture.width(); ++x) {
      const int level = qGray(APicture.pixel(x, y));
      const int shown = qGray(AView.pixel(x, y));
      if (level < 80) {
        dark += shown;
        ++darkCount;
      } else if (level > 240) {
        light += shown;
        ++lightCount;
      }
    }
  }
  if (darkCount == 0 || lightCount == 0) return 0;
  return light / lightCount - dark / darkCount;
}

// Twenty sheets of the chooser's colours over the demo's plan: at the default strength the walls
// still stand out; at the washes' full strength they are all but gone.
TEST_F(PaperEditorServiceTest, TwentySheetsAtTheDefaultWashLeaveThePlanReadable) {
  Open(kAlice, FService.AliceToken);
  T2DDrawPanel* panel = FEditor->DrawPanel();
  const quint32 colours[] = {TfrmSetPaperColor::YellowColor, TfrmSetPaperColor::WhiteColor,
                             TfrmSetPaperColor::BlueColor};
  for (int i = panel->PaperLayerList().Count(); i < 20; ++i) {
    TSketraLayer* sheet = FEditor->SheetList().CreateNewSketra(colours[i % 3]);
    if (i % 4 == 0) Draw(sheet, TFloatRect{40.0f + 20 * i, 60.0f + 10 * i, 140.0f + 20 * i, 120.0f + 10 * i});
  }
  ASSERT_EQ(panel->PaperLayerList().Count(), 20);
  for (TSketraLayer* sheet : panel->PaperLayerList()) sheet->SetVisible(true);
  FEditor->SheetList().ShowPaperList(true);
  ASSERT_EQ(panel->WashStrength(), TSheetListPanel::kDefaultWashStrength);
  const QByteArray dir = qgetenv("SKETRA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    FEditor->resize(1280, 860);
    QTest::qWait(500);
    FEditor->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("twenty-sheets.png")));
  }

  const QImage picture = panel->Picture().Image();
  panel->SetScale(1.0);
  panel->SetViewSize(picture.width(), picture.height());
  panel->SetScrollPosition(0, 0);
  const double bare = PlanContrast(picture, picture);
  ASSERT_GT(bare, 150);
  TBitmap32 view;
  panel->PaintViewFromScratch(view);
  const double shown = PlanContrast(picture, view.Image());
  panel->SetWashStrength(100);
  panel->PaintViewFromScratch(view);
  const double full = PlanContrast(picture, view.Image());
  EXPECT_GT(shown, 0.25 * bare) << "at the default";
  qInfo("plan contrast: bare %.1f, default %.1f, full %.1f", bare, shown, full);
  EXPECT_LT(full, 0.02 * bare) << "at full strength";
}

TEST_F(PaperEditorServiceTest, ColourGivenBeforeTheFirstSaveReachesTheService) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().CreateNewSketra(TfrmSetPaperColor::YellowColor);
  TSketraLayer* sheet = FEditor->DrawPanel()->CurPaperLayer();
  ASSERT_NE(sheet, nullptr);
  sheet->SetModified(false);
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(0);
  // Not on the cloud yet: recoloured here, without a request, and left to be saved.
  const TModalLog seen = DriveModals({ChooseBlue}, [&] { FEditor->SheetList().nRecolorPaperClick(); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(sheet->Config()->Color(), QString::number(TfrmSetPaperColor::BlueColor));
  EXPECT_TRUE(sheet->Modified());

  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  ASSERT_TRUE(saved);
  const qint32 id = sheet->Config()->PaperID();
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  ASSERT_NE(Sheet(id), nullptr);
  EXPECT_EQ(Sheet(id)->Config()->Color(), QString::number(TfrmSetPaperColor::BlueColor));
}

TEST_F(PaperEditorServiceTest, NameGivenBeforeTheFirstSaveReachesTheService) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().CreateNewSketra(0x40FF0000u);
  TSketraLayer* sheet = FEditor->DrawPanel()->CurPaperLayer();
  ASSERT_NE(sheet, nullptr);
  Draw(sheet, TFloatRect{20, 30, 120, 90});
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(0);
  // Not on the cloud yet: renamed here only, without a request.
  TModalLog seen =
      DriveModals({TypeText(QStringLiteral("给排水"))}, [&] { FEditor->SheetList().nRenamePaperClick(); });
  ASSERT_EQ(seen.size(), 1u) << seen.back().toStdString();
  ASSERT_EQ(sheet->Config()->PaperID(), 0);

  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  ASSERT_TRUE(saved);
  const qint32 id = sheet->Config()->PaperID();
  EXPECT_EQ(sheet->Config()->PaperName(), QStringLiteral("给排水"));

  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  ASSERT_NE(Sheet(id), nullptr);
  EXPECT_EQ(Sheet(id)->Config()->PaperName(), QStringLiteral("给排水"));
}

TEST_F(PaperEditorServiceTest, DeleteReachesTheServiceForTheCreatorAndTheManagerOnly) {
  // Bob may not delete Alice's sheet: the Delete key tells him so instead of asking.
  Open(kBob, FService.BobToken);
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  const QString alicesName = Sheet(TCloudServiceProcess::kAliceSheet)->Config()->PaperName();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  TModalLog seen =
      DriveModals({PressOk()}, [&] { QApplication::sendEvent(FEditor->SheetList().PaperListBox(), &del); });
  EXPECT_EQ(
      seen,
      TModalLog{
          QStringLiteral("box:您无权删除硫酸纸 %1，只有它的创建者和云组组长可以删除。").arg(alicesName)});
  EXPECT_NE(Sheet(TCloudServiceProcess::kAliceSheet), nullptr);
  EXPECT_EQ(FEditor->SheetList().PaperListBox()->DataCount(), 2);

  // Alice deletes her own, and as the group's manager Bob's with the Delete key.
  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().ShowPaperList(true);
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  seen = DriveModals({PressYes()}, [&] { FEditor->SheetList().nDeletePaperClick(); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet), nullptr);
  EXPECT_EQ(FEditor->SheetList().PaperListBox()->DataCount(), 1);
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kBobSheet));
  const QString bobsName = Sheet(TCloudServiceProcess::kBobSheet)->Config()->PaperName();
  seen =
      DriveModals({PressYes()}, [&] { QApplication::sendEvent(FEditor->SheetList().PaperListBox(), &del); });
  EXPECT_EQ(seen, TModalLog{QStringLiteral("box:是否删除硫酸纸 %1？").arg(bobsName)});
  EXPECT_EQ(Sheet(TCloudServiceProcess::kBobSheet), nullptr);

  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 0) << "the service has them no more";
}

TEST_F(PaperEditorServiceTest, FailedCloudCommandsSayWhyTheyFailed) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().ShowPaperList(true);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  FService.Stop();
  // The last box each command shows, up to its first line (the save names the archive it kept below).
  const auto failureOf = [](const TModalLog& ASeen) {
    return ASeen.empty() ? QString() : ASeen.back().section(QLatin1Char('\n'), 0, 0);
  };
  struct TCase {
    const char* Name;
    std::function<QString()> Run;
    QString Shown;
  };
  const QString why = QStringLiteral("错误：无法连接到服务器(-7)");
  const TCase cases[] = {
      {"save",
       [&] {
         const auto shown = Answering(DR_OK, [&] { FEditor->SaveFlow().SaveAll(); });
         return shown.empty() ? QString()
                              : QStringLiteral("box:") + shown.back().Text.section(QLatin1Char('\n'), 0, 0);
       },
       QStringLiteral("保存硫酸纸失败,") + why},
      {"rename",
       [&] {
         return failureOf(DriveModals({TypeText(QStringLiteral("二层改造")), PressOk()},
                                      [&] { FEditor->SheetList().nRenamePaperClick(); }));
       },
       QStringLiteral("重命名失败，") + why},
      {"recolour",
       [&] {
         return failureOf(
             DriveModals({ChooseBlue, PressOk()}, [&] { FEditor->SheetList().nRecolorPaperClick(); }));
       },
       QStringLiteral("更改颜色失败，") + why},
      {"delete",
       [&] {
         return failureOf(
             DriveModals({PressYes(), PressOk()}, [&] { FEditor->SheetList().nDeletePaperClick(); }));
       },
       QStringLiteral("删除硫酸纸失败，") + why},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
    EXPECT_EQ(c.Run(), QStringLiteral("box:") + c.Shown);
  }
  EXPECT_NE(Sheet(TCloudServiceProcess::kAliceSheet), nullptr);
  EXPECT_TRUE(sheet->Modified());
}

TEST_F(PaperEditorServiceTest, UpdateFetchesTheSelectedSheetAgain) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().ShowPaperList(true);
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  bobs->SetVisible(false);
  bobs->Config()->SetPaperName(QStringLiteral("旧名"));
  FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, TCloudServiceProcess::kBobSheet));
  PaperMenuItem(*FEditor, QStringLiteral("更新配置"))->Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bobs->Visible(); }, 15000));
  EXPECT_EQ(bobs->Config()->PaperName(), QStringLiteral("水电批注"));
  EXPECT_EQ(FEditor->DrawPanel()->PaperLayerList().Count(), 2);
}

TEST_F(PaperEditorServiceTest, UpdateWithNoArchiveToLoadKeepsTheSheet) {
  enum class TWay { Menu, Host };
  struct TCase {
    const char* Label;
    qint32 Sheet;
    TWay Way;
    bool SavedFirst;   // uploaded, then its file gone from the service's store: the download fails
    bool Leftover;     // the archive of a save whose upload failed lies in the project folder
    const char* Text;  // %1: the sheet's name
  };
  const char* kNone = "云端还没有硫酸纸「%1」的文件，已保留当前内容。";
  const TCase cases[] = {
      {"更新配置 on Alice's sheet", TCloudServiceProcess::kAliceSheet, TWay::Menu, false, false, kNone},
      {"更新配置 beside the archive of a failed upload", TCloudServiceProcess::kAliceSheet, TWay::Menu, false,
       true, kNone},
      {"the host's update message on Bob's sheet", TCloudServiceProcess::kBobSheet, TWay::Host, false, false,
       kNone},
      {"更新配置 when the sheet's file does not come", TCloudServiceProcess::kAliceSheet, TWay::Menu, true,
       false, "未能从云端下载硫酸纸「%1」的文件，已保留当前内容。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Open(kAlice, FService.AliceToken);
    TOstrelPaperEditor& e = *FEditor;
    TSketraLayer* sheet = Sheet(c.Sheet);
    ASSERT_NE(sheet, nullptr);
    Draw(sheet, TFloatRect{20, 30, 120, 90});
    if (c.SavedFirst) {
      EXPECT_TRUE(Answering(DR_OK, [&] { EXPECT_TRUE(e.SaveFlow().SaveAll()); }).empty());
      QDirIterator it(FService.Store(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
      int removed = 0;
      while (it.hasNext()) removed += QFile::remove(it.next()) ? 1 : 0;
      ASSERT_GT(removed, 0);
    }
    const QByteArray leftover("an archive kept after its upload failed");
    if (c.Leftover) {
      QFile f(sheet->ArchiveFileName());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(leftover);
    }
    const int items = sheet->DrawObjectList().Count();
    const bool modified = sheet->Modified();
    sheet->SetVisible(false);

    QStringList shown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&shown] {
      auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      shown << box->LbInfo()->text();
      box->BtnOkClick();
    });
    answerer.start(20);
    if (c.Way == TWay::Menu) {
      e.SheetList().ShowPaperList(true);
      e.SheetList().PaperListBox()->SetItemIndex(RowOf(e, c.Sheet));
      PaperMenuItem(e, QStringLiteral("更新配置"))->Click();
    } else {
      e.HostMessage(Message(e.AppUpdateProjectPaperMessage(), kProject, c.Sheet));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
    answerer.stop();

    EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.Text).arg(sheet->Config()->PaperName())});
    EXPECT_EQ(sheet->DrawObjectList().Count(), items);
    ASSERT_NE(sheet->LineLayer(0), nullptr);
    EXPECT_TRUE(sheet->LineLayer(0)->AnyInk());
    EXPECT_EQ(sheet->Modified(), modified);
    if (c.SavedFirst) {
      // A download that failed ends there: the failure is shown, and the sheet stays as it was.
      EXPECT_FALSE(sheet->Visible());
      EXPECT_TRUE(e.DrawPanel()->ProjectString().startsWith(QStringLiteral("提示：加载项目失败，错误码")))
          << e.DrawPanel()->ProjectString().toStdString();
    } else {
      // Shown, as an update shows the sheet it was asked for.
      EXPECT_TRUE(sheet->Visible());
    }
    if (c.Leftover) {
      QFile f(sheet->ArchiveFileName());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the kept archive is left where the user was told it is";
      EXPECT_EQ(f.readAll(), leftover);
    }
    FEditor.reset();
  }
}

TEST_F(PaperEditorServiceTest, ASheetWhoseArchiveDidNotComeInIsNamedAfterTheLoad) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  Draw(sheet, TFloatRect{20, 30, 120, 90});
  EXPECT_TRUE(Answering(DR_OK, [&] { EXPECT_TRUE(FEditor->SaveFlow().SaveAll()); }).empty());
  const QString name = sheet->Config()->PaperName();
  FEditor.reset();
  // The record still names the archive, but the service answers 404 for it.
  QDirIterator it(FService.Store(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
  int removed = 0;
  while (it.hasNext()) removed += QFile::remove(it.next()) ? 1 : 0;
  ASSERT_GT(removed, 0);

  QStringList shown;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&shown] {
    auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    shown << box->LbInfo()->text();
    box->BtnOkClick();
  });
  answerer.start(20);
  Open(kAlice, FService.AliceToken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
  answerer.stop();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("未能从云端下载硫酸纸「%1」的文件").arg(name)))
      << shown[0].toStdString();
  // Bob's sheet came in: it is not named.
  const TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  ASSERT_NE(bobs, nullptr);
  EXPECT_FALSE(shown[0].contains(bobs->Config()->PaperName()));
}

TEST_F(PaperEditorServiceTest, UpdateLoadsAnArchiveUploadedAfterTheOpen) {
  Open(kAlice, FService.AliceToken);
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  ASSERT_NE(bobs, nullptr);
  ASSERT_EQ(bobs->DrawObjectList().Count(), 0);

  // Bob's first upload of his sheet, from his own client, after Alice's window has its records.
  std::unique_ptr<TSketraCloud> bob = MakeCloudClient(FService, kBob, FService.BobToken);
  TSketraCloudSheetLink link(*bob);
  T2DDrawPanel panel;
  panel.SetCloud(&link);
  panel.SetProjectID(kProject);
  panel.SetViewSize(300, 200);
  QImage image(300, 200, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  const QString file = FData.filePath(QStringLiteral("bob-base.png"));
  ASSERT_TRUE(image.save(file, "PNG"));
  ASSERT_TRUE(panel.LoadPicture(file));
  panel.SetInited();
  TSketraLayer* upload = panel.Create2DLayer(0x400000FFu);
  upload->Config()->SetPaperID(TCloudServiceProcess::kBobSheet);
  upload->Config()->SetCreatorOstrelID(kBob);
  upload->Config()->SetIsNew(true);
  upload->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{20, 30, 120, 90});
  upload->SetModified(true);
  ASSERT_TRUE(upload->SaveConfig()) << bob->LastError()->GetShowErrorMsg().toStdString();

  FEditor->HostMessage(
      Message(FEditor->AppUpdateProjectPaperMessage(), kProject, TCloudServiceProcess::kBobSheet));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bobs->DrawObjectList().Count() == 1; }, 15000));
  EXPECT_EQ(bobs->DrawObjectList()[0]->Location(), (TFloatRect{20, 30, 120, 90}));
}

// The sheet list as a second window shows it: bottom sheet first, with each sheet's visibility, the
// current sheet and the stored row.
struct TListState {
  std::vector<qint32> Order;
  std::vector<bool> Visible;
  qint32 Current = -1;
  int Row = -1;

  bool operator==(const TListState&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TListState& AState) {
  AOut << "order";
  for (size_t i = 0; i < AState.Order.size(); ++i)
    AOut << ' ' << AState.Order[i] << (AState.Visible[i] ? "" : "(hidden)");
  return AOut << ", current " << AState.Current << ", row " << AState.Row;
}

TListState ListState(const TOstrelPaperEditor& AEditor) {
  TListState state;
  const TPaperLayerList& list = AEditor.DrawPanel()->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) {
    state.Order.push_back(list[i]->Config()->PaperID());
    state.Visible.push_back(list[i]->Visible());
  }
  const TSketraLayer* current = AEditor.DrawPanel()->CurPaperLayer();
  state.Current = current != nullptr ? current->Config()->PaperID() : 0;
  state.Row = AEditor.SheetList().LastIndex();
  return state;
}

TEST_F(PaperEditorServiceTest, SheetListComesBackAfterASaveAndARestart) {
  constexpr int kRow = 68;
  // Presses on the list as the user does: the name column selects, the eye column shows or hides.
  const auto press = [&](int AX, int ARow) {
    FEditor->SheetList().PaperListBoxMouseDown(Qt::LeftButton, false, QPoint(AX, ARow * kRow + 30));
  };
  const auto newSheet = [&] {
    TSketraLayer* sheet = FEditor->SheetList().CreateNewSketra(0x40FF0000u);
    Draw(sheet, TFloatRect{20, 30, 120, 90});
  };
  struct TCase {
    const char* Label;
    std::function<void()> Steps;
  };
  const TCase cases[] = {
      {"a new sheet on top", newSheet},
      {"a new sheet moved to the middle, another hidden",
       [&] {
         newSheet();
         FEditor->SheetList().nDownClick();
         press(10, RowOf(*FEditor, TCloudServiceProcess::kBobSheet));
       }},
      {"a sheet moved to the top, then saved",
       [&] {
         press(150, RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
         FEditor->SheetList().nTopClick();
       }},
      {"a new sheet dragged to the bottom",
       [&] {
         newSheet();
         press(150, 0);
         FEditor->SheetList().PaperListBoxDragDrop(FEditor->SheetList().PaperListBox(), QPoint(150, 4000));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Open(kAlice, FService.AliceToken);
    FEditor->SheetList().ShowPaperList(true);
    c.Steps();
    EXPECT_TRUE(Answering(DR_OK, [&] { EXPECT_TRUE(FEditor->SaveFlow().SaveAll()); }).empty());
    // Every sheet now has its id on the service.
    const TListState saved = ListState(*FEditor);
    ASSERT_EQ(std::count(saved.Order.begin(), saved.Order.end(), 0), 0) << saved;
    FEditor.reset();

    Open(kAlice, FService.AliceToken);
    EXPECT_EQ(ListState(*FEditor), saved);
    FEditor->SheetList().ShowPaperList(true);
    EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), saved.Row);
    FEditor.reset();
  }
}

TEST_F(PaperEditorServiceTest, FirstOpenStartsOnTheUsersOwnTopSheet) {
  std::unique_ptr<TSketraCloud> alice = MakeCloudClient(FService, kAlice, FService.AliceToken);
  std::unique_ptr<TSketraCloud> bob = MakeCloudClient(FService, kBob, FService.BobToken);
  struct TCase {
    const char* Label;
    qint32 User;
    std::function<void()> Before;  // changes on the service before the open
    const char* Ini;               // stored state without a row; empty: no file
    qint32 Current;                // -1: the top sheet
    int Row;
    bool CanDraw;
  };
  TSketraConfigItem created;
  const TCase cases[] = {
      {"Alice's sheet lies under Bob's", kAlice, {}, "", TCloudServiceProcess::kAliceSheet, 1, true},
      {"Bob's own sheet is on top", kBob, {}, "", TCloudServiceProcess::kBobSheet, 0, true},
      {"Alice's own top sheet is hidden: her visible one", kAlice,
       [&] {
         ASSERT_TRUE(alice->CreateNewPaperLayer(kProject, QString(), QStringLiteral("4294901760"), &created));
       },
       "[PaperListVisible]\nValues=1;1;0\n", TCloudServiceProcess::kAliceSheet, 2, true},
      {"Bob has no sheet of his own: the top one", kBob,
       [&] {
         ASSERT_TRUE(bob->DeletePaperLayer(kProject, TCloudServiceProcess::kBobSheet))
             << bob->LastError()->GetShowErrorMsg().toStdString();
       },
       "", -1, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    if (c.Before) c.Before();
    const QString folder = FData.filePath("appdata") +
                           QStringLiteral("/Ostrel Files/Users/%1/2DProjects/%2/").arg(c.User).arg(kProject);
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("%1.ini").arg(kProject);
    QFile::remove(ini);
    if (*c.Ini != 0) {
      QFile f(ini);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.Ini);
    }
    Open(c.User, c.User == kAlice ? FService.AliceToken : FService.BobToken);
    const TSketraLayer* current = FEditor->DrawPanel()->CurPaperLayer();
    ASSERT_NE(current, nullptr);
    const qint32 expected =
        c.Current == -1 ? FEditor->SheetList().PaperOfRow(0)->Config()->PaperID() : c.Current;
    EXPECT_EQ(current->Config()->PaperID(), expected);
    EXPECT_EQ(FEditor->SheetList().LastIndex(), c.Row);
    EXPECT_EQ(RowOf(*FEditor, expected), c.Row);
    EXPECT_EQ(FEditor->Component("btnPencil")->isEnabled(), c.CanDraw);
    FEditor.reset();
  }
}

TEST_F(PaperEditorServiceTest, ListSettingsComeBackInASecondWindow) {
  Open(kAlice, FService.AliceToken);
  FEditor->SheetList().ShowPaperList(true);
  constexpr int kRow = 68;
  const auto press = [&](int AX, int ARow) {
    FEditor->SheetList().PaperListBoxMouseDown(Qt::LeftButton, false, QPoint(AX, ARow * kRow + 30));
  };
  // Alice's sheet to the top, Bob's hidden by its eye, then Bob's row chosen; the panel made lower.
  press(150, RowOf(*FEditor, TCloudServiceProcess::kAliceSheet));
  FEditor->SheetList().nTopClick();
  ASSERT_EQ(RowOf(*FEditor, TCloudServiceProcess::kAliceSheet), 0);
  press(10, 1);
  press(150, 1);
  TXGGroupBox* box = FEditor->SheetList().GBPaperList();
  FEditor->SheetList().GBPaperListMouseDown(Qt::LeftButton, box->height() - 1);
  FEditor->SheetList().GBPaperListMouseMove(box->height() - 131);
  FEditor->SheetList().GBPaperListMouseUp();
  ASSERT_EQ(box->height(), 250);
  ASSERT_EQ(FEditor->DrawPanel()->CurPaperLayer(), Sheet(TCloudServiceProcess::kBobSheet));

  FEditor.reset();
  Open(kAlice, FService.AliceToken);
  const TPaperLayerList& list = FEditor->DrawPanel()->PaperLayerList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->Config()->PaperID(), TCloudServiceProcess::kBobSheet);
  EXPECT_EQ(list[1]->Config()->PaperID(), TCloudServiceProcess::kAliceSheet);
  EXPECT_FALSE(Sheet(TCloudServiceProcess::kBobSheet)->Visible());
  EXPECT_TRUE(Sheet(TCloudServiceProcess::kAliceSheet)->Visible());
  EXPECT_EQ(FEditor->SheetList().LastIndex(), 1);
  // The stored row's sheet is hidden now, so the visible one is current.
  EXPECT_EQ(FEditor->DrawPanel()->CurPaperLayer(), Sheet(TCloudServiceProcess::kAliceSheet));
  FEditor->SheetList().ShowPaperList(true);
  EXPECT_EQ(FEditor->SheetList().SelectedPaperRow(), 1);
  EXPECT_EQ(FEditor->SheetList().GBPaperList()->height(), 250);
}

}  // namespace
