// Other users' saved work reaching an open window through the host's sheet messages, against the
// reference service: sheets made, changed, renamed and deleted by someone else, and the user's own
// work left as it is.
#include "editor/TDraftKeeper.h"
#include "editor/TEditorToolBar.h"
#include "editor/TProjectLoad.h"
#include "editor/TSaveFlow.h"
#include "editor/TSheetListPanel.h"
#include "editor/TSketraCloudSheetLink.h"
#include "sheets/TSheetHistory.h"
#include "tests/editor/PaperEditorServiceFixture.h"

namespace editor_service_test {
namespace {

class PaperEditorLiveTest : public PaperEditorServiceTest {
 protected:
  // Another user's own client: makes sheets on the service and uploads them, as that user's
  // editor would when saving.
  struct TOtherClient {
    TOtherClient(PaperEditorLiveTest& ATest, qint32 AUser, const QString& AToken)
        : Cloud(MakeCloudClient(ATest.FService, AUser, AToken)), Link(*Cloud), User(AUser) {
      Panel.SetCloud(&Link);
      Panel.SetProjectID(kProject);
      Panel.SetViewSize(300, 200);
      QImage image(300, 200, QImage::Format_ARGB32);
      image.fill(0xFFFFFFFFu);
      const QString file = ATest.FData.filePath(QStringLiteral("other-base-%1.png").arg(AUser));
      image.save(file, "PNG");
      Panel.LoadPicture(file);
      Panel.SetInited();
    }

    qint32 Create() {
      TSketraConfigItem created;
      if (!Cloud->CreateNewPaperLayer(kProject, QString(), QStringLiteral("1073742079"), &created)) return 0;
      return created.PaperID();
    }

    // Uploads the sheet with one rectangle per box.
    bool Upload(qint32 APaperID, const std::vector<TFloatRect>& ABoxes, bool AIsNew) {
      TSketraLayer* sheet = Panel.Create2DLayer(0x400000FFu);
      sheet->Config()->SetPaperID(APaperID);
      sheet->Config()->SetCreatorOstrelID(User);
      sheet->Config()->SetIsNew(AIsNew);
      for (const TFloatRect& box : ABoxes) sheet->CreateDrawObject(DS_Rectangle)->SetLocation(box);
      sheet->SetModified(true);
      const bool ok = sheet->SaveConfig();
      Panel.Remove2DLayer(sheet);
      return ok;
    }

    std::unique_ptr<TSketraCloud> Cloud;
    TSketraCloudSheetLink Link;
    T2DDrawPanel Panel;
    qint32 User;
  };

  // A rectangle dragged with the rectangle tool on the current sheet, as the user draws it.
  void DragRectangle(int AX, int AY) {
    T2DDrawPanel* panel = FEditor->DrawPanel();
    FEditor->ToolBar().btnPencilPicClick(
        static_cast<TXGToolButton*>(FEditor->Component(QStringLiteral("btnRectangle"))));
    panel->MouseDown(TMouseButton::mbLeft, ssLeft, AX, AY);
    for (int step = 1; step <= 3; ++step) panel->MouseMove(ssLeft, AX + 30 * step, AY + 20 * step);
    panel->MouseUp(TMouseButton::mbLeft, 0, AX + 90, AY + 60);
    FEditor->ToolBar().UpdateControl();
  }

  // What of the user's own sheet must never change behind the user's back.
  struct TOwnState {
    int Items = 0;
    int History = 0;
    bool CanUndo = false;
    bool Modified = false;
    qint32 Current = 0;
    int DrawStyte = 0;
    const void* Framed = nullptr;
    bool operator==(const TOwnState&) const = default;
  };
  TOwnState OwnState(const TSketraLayer* ASheet) const {
    const TSketraLayer* current = FEditor->DrawPanel()->CurPaperLayer();
    return {ASheet->DrawObjectList().Count(),
            ASheet->History().Count(),
            ASheet->CanUndo(),
            ASheet->Modified(),
            current != nullptr ? current->Config()->PaperID() : 0,
            static_cast<int>(FEditor->DrawPanel()->DrawStyte()),
            FEditor->DrawPanel()->CurDrawObject()};
  }

  TIpcMessage Add(qint32 APaperID) const {
    return Message(FEditor->AppAddProjectPaperMessage(), kProject, APaperID);
  }
  TIpcMessage Update(qint32 APaperID) const {
    return Message(FEditor->AppUpdateProjectPaperMessage(), kProject, APaperID);
  }
  TIpcMessage Delete(qint32 APaperID) const {
    return Message(FEditor->AppDeleteProjectMessage(), kProject, APaperID);
  }

  // The sheet the list's selected row shows.
  const TSketraLayer* SelectedRowSheet() const {
    return FEditor->SheetList().PaperOfRow(FEditor->SheetList().LastIndex());
  }

  void WaitQuiet() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->Cloud().IsBusy(); }, 15000));
    QTest::qWait(300);
  }
};

TEST_F(PaperEditorLiveTest, AnotherUsersSheetArrivesChangesAndGoesWhileTheUsersWorkStays) {
  Open(kAlice, FService.AliceToken);
  TOstrelPaperEditor& e = *FEditor;
  TSketraLayer* mine = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(mine, nullptr);
  e.SheetList().SelectPaperLayer(mine, true);
  DragRectangle(40, 40);
  ASSERT_EQ(mine->DrawObjectList().Count(), 1);
  ASSERT_TRUE(mine->Modified());
  ASSERT_TRUE(mine->CanUndo());
  ASSERT_NE(e.DrawPanel()->CurDrawObject(), nullptr) << "the rectangle just drawn is framed";
  const TOwnState before = OwnState(mine);
  const TSketraLayer* selectedRow = SelectedRowSheet();
  ASSERT_EQ(selectedRow, mine);

  TOtherClient bob(*this, kBob, FService.BobToken);
  const qint32 made = bob.Create();
  ASSERT_GT(made, 0) << bob.Cloud->LastError()->GetShowErrorMsg().toStdString();
  ASSERT_TRUE(bob.Upload(made, {TFloatRect{20, 30, 120, 90}}, true));

  // Made: it joins the top of the list and the view, shown, with Bob's rectangle.
  e.HostMessage(Add(made));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Sheet(made) != nullptr && Sheet(made)->DrawObjectList().Count() == 1; }, 15000));
  TSketraLayer* arrived = Sheet(made);
  EXPECT_EQ(arrived->DrawObjectList()[0]->Location(), (TFloatRect{20, 30, 120, 90}));
  EXPECT_TRUE(arrived->Visible());
  EXPECT_FALSE(arrived->CanEdit());
  EXPECT_EQ(e.DrawPanel()->PaperLayerList().Count(), 3);
  EXPECT_EQ(e.SheetList().PaperOfRow(0), arrived);
  EXPECT_EQ(e.SheetList().PaperListBox()->DataCount(), 3);
  EXPECT_EQ(OwnState(mine), before);
  EXPECT_EQ(SelectedRowSheet(), mine) << "the selected row still shows the user's sheet";

  // Told again: nothing more comes.
  e.HostMessage(Add(made));
  WaitQuiet();
  EXPECT_EQ(e.DrawPanel()->PaperLayerList().Count(), 3);

  // Changed and saved again: the window shows the change.
  ASSERT_TRUE(bob.Upload(made, {TFloatRect{20, 30, 120, 90}, TFloatRect{150, 20, 200, 80}}, false));
  e.HostMessage(Update(made));
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived->DrawObjectList().Count() == 2; }, 15000));
  EXPECT_EQ(OwnState(mine), before);

  // Renamed: the row's name follows.
  ASSERT_TRUE(
      bob.Cloud->UpdatePaperProperty(made, QStringLiteral("李工的标注"), QStringLiteral("1073742079")))
      << bob.Cloud->LastError()->GetShowErrorMsg().toStdString();
  e.HostMessage(Update(made));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return arrived->Config()->PaperName() == QStringLiteral("李工的标注"); }, 5000));
  EXPECT_EQ(arrived->DrawObjectList().Count(), 2);
  EXPECT_EQ(OwnState(mine), before);

  // Deleted: the row goes; the user's sheet is still selected.
  ASSERT_TRUE(bob.Cloud->DeletePaperLayer(kProject, made));
  e.HostMessage(Delete(made));
  EXPECT_EQ(Sheet(made), nullptr);
  EXPECT_EQ(e.SheetList().PaperListBox()->DataCount(), 2);
  EXPECT_EQ(OwnState(mine), before);
  EXPECT_EQ(SelectedRowSheet(), mine);

  // The user's own work still saves.
  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = e.SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
  EXPECT_FALSE(mine->Modified());
}

TEST_F(PaperEditorLiveTest, MessagesAboutTheUsersOwnOrUnknownSheetsChangeNothing) {
  Open(kAlice, FService.AliceToken);
  TOstrelPaperEditor& e = *FEditor;
  // A sheet of Alice's made on the cloud by another client of hers.
  TOtherClient alice(*this, kAlice, FService.AliceToken);
  const qint32 own = alice.Create();
  ASSERT_GT(own, 0);
  ASSERT_TRUE(alice.Upload(own, {TFloatRect{20, 30, 120, 90}}, true));
  const std::vector<TIpcMessage> ignored = {
      Add(own),
      Add(TCloudServiceProcess::kAliceSheet),
      Add(TCloudServiceProcess::kBobSheet),
      Message(e.AppAddProjectPaperMessage(), 2, own),
      Add(999),  // the service knows no such sheet
  };
  for (const TIpcMessage& m : ignored) {
    e.HostMessage(m);
    WaitQuiet();
    EXPECT_EQ(e.DrawPanel()->PaperLayerList().Count(), 2);
    EXPECT_EQ(Sheet(own), nullptr);
    EXPECT_FALSE(e.StatusBar().LbTipInfo()->text().contains(QStringLiteral("错误码")))
        << e.StatusBar().LbTipInfo()->text().toStdString();
  }
}

TEST_F(PaperEditorLiveTest, ASheetArrivingDuringASaveIsAttachedAfterIt) {
  Open(kAlice, FService.AliceToken);
  TOstrelPaperEditor& e = *FEditor;
  TSketraLayer* mine = Sheet(TCloudServiceProcess::kAliceSheet);
  Draw(mine, TFloatRect{10, 10, 60, 60});
  TOtherClient bob(*this, kBob, FService.BobToken);
  const qint32 made = bob.Create();
  ASSERT_GT(made, 0);
  ASSERT_TRUE(bob.Upload(made, {TFloatRect{20, 30, 120, 90}}, true));

  // The message comes while the save's worker holds the sheets: nothing is added under it.
  int countDuringSave = -1;
  bool saved = false;
  QTimer during;
  during.setSingleShot(true);
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (e.SaveFlow().IsSaving()) {
      e.HostMessage(Add(made));
      QTest::qWait(500);
      countDuringSave = e.DrawPanel()->PaperLayerList().Count();
    }
  });
  during.start(0);
  Answering(DR_OK, [&] { saved = e.SaveFlow().SaveAll(); });
  EXPECT_TRUE(saved);
  ASSERT_GE(countDuringSave, 0) << "the message came during the save";
  EXPECT_EQ(countDuringSave, 2);
  // Once the save is done, the message it held brings the sheet.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Sheet(made) != nullptr && Sheet(made)->DrawObjectList().Count() == 1; }, 15000));
}

TEST_F(PaperEditorLiveTest, SheetDeletedOnTheCloudKeepsItsUnsavedChangesUntilTheWindowCloses) {
  // Bob has unsaved work on his sheet when Alice, the group's manager, deletes it on the cloud.
  Open(kBob, FService.BobToken);
  // The load's offer of drafts has looked (and found none) before there is work to draft.
  QTest::qWait(100);
  TOstrelPaperEditor& e = *FEditor;
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  ASSERT_NE(bobs, nullptr);
  e.SheetList().SelectPaperLayer(bobs, true);
  DragRectangle(40, 40);
  ASSERT_TRUE(bobs->Modified());
  const TOwnState before = OwnState(bobs);
  e.Drafts().WriteDrafts(true);
  const QString draft = e.Drafts().DraftFileOf(bobs);
  ASSERT_TRUE(QFileInfo::exists(draft));
  const QString name = bobs->Config()->PaperName();

  std::unique_ptr<TSketraCloud> manager = MakeCloudClient(FService, kAlice, FService.AliceToken);
  ASSERT_TRUE(manager->DeletePaperLayer(kProject, TCloudServiceProcess::kBobSheet));
  const auto told = Answering(DR_OK, [&] { e.HostMessage(Delete(TCloudServiceProcess::kBobSheet)); });
  ASSERT_FALSE(told.empty());
  for (const TShownBox& box : told)
    EXPECT_TRUE(box.Text.contains(QStringLiteral("硫酸纸「%1」已在云端被删除").arg(name)))
        << box.Text.toStdString();
  ASSERT_EQ(Sheet(TCloudServiceProcess::kBobSheet), bobs) << "the unsaved sheet stays";
  EXPECT_EQ(OwnState(bobs), before);
  EXPECT_TRUE(QFileInfo::exists(draft)) << "and so does its draft";

  // Alice's sheet, unchanged here, goes without a word.
  ASSERT_TRUE(manager->DeletePaperLayer(kProject, TCloudServiceProcess::kAliceSheet));
  EXPECT_TRUE(Answering(DR_OK, [&] { e.HostMessage(Delete(TCloudServiceProcess::kAliceSheet)); }).empty());
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet), nullptr);
  EXPECT_EQ(e.SheetList().PaperListBox()->DataCount(), 1);

  // A save says the sheet is gone and keeps its archive.
  bool saved = true;
  const auto shown = Answering(DR_OK, [&] { saved = e.SaveFlow().SaveAll(); });
  EXPECT_FALSE(saved);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Text.startsWith(QStringLiteral("保存硫酸纸失败,硫酸纸「%1」已在云端被删除").arg(name)))
      << shown[0].Text.toStdString();
  EXPECT_TRUE(bobs->Modified());
  EXPECT_TRUE(QFileInfo(bobs->ArchiveFileName()).isFile());
}

}  // namespace
}  // namespace editor_service_test
