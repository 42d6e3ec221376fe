// Drafts through the window against the reference service: a changed sheet's draft survives a kill
// and comes back on the next start, declined drafts are kept or discarded, and a draft of a sheet
// changed on the cloud since is offered with a note.
#include "tests/editor/PaperEditorServiceFixture.h"

namespace {

using namespace editor_service_test;

struct TSheetState {
  QStringList Items;
  std::vector<QImage> Tiles;
  bool operator==(const TSheetState&) const = default;
};

TSheetState StateOf(const TSketraLayer* ASheet) {
  TSheetState state;
  for (int i = 0; i < ASheet->DrawObjectList().Count(); ++i)
    state.Items << ASheet->DrawObjectList()[i]->GetJsonString();
  for (int i = 0; i < ASheet->LineLayerCount(); ++i) {
    const TInkLayer* tile = ASheet->LineLayer(i);
    state.Tiles.push_back(tile != nullptr && tile->AnyInk() ? tile->ToImage() : QImage());
  }
  return state;
}

const QString kDraftQuestion = QStringLiteral("发现未保存的硫酸纸草稿，是否恢复？");

TEST_F(PaperEditorServiceTest, DraftOfAChangedSheetComesBackAfterTheNextStartAndGoesWithTheSave) {
  FKeepDrafts = true;
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  ASSERT_NE(sheet, nullptr);
  const QString file = FEditor->Drafts().DraftFileOf(sheet);
  EXPECT_TRUE(file.endsWith(QStringLiteral("/Drafts/1.zip"))) << file.toStdString();
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  // Written once the changes pause, not at once.
  EXPECT_TRUE(FEditor->Drafts().TmrDraft().isActive());
  EXPECT_EQ(FEditor->Drafts().TmrDraft().interval(), 2000);
  EXPECT_FALSE(QFileInfo::exists(file));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 10000));
  FEditor->Drafts().FlushDrafts();
  const TSheetState drawn = StateOf(sheet);
  // A new sheet that never reached the cloud is drafted under a local id.
  TSketraLayer* fresh = FEditor->SheetList().CreateNewSketra(0x40FF0000u);
  FEditor->SheetList().SelectPaperLayer(fresh, true);
  Draw(fresh, TFloatRect{5, 5, 25, 25});
  const QString freshName = fresh->Config()->PaperName();
  const TSheetState freshDrawn = StateOf(fresh);
  FEditor->Drafts().WriteDrafts(true);
  const QString freshFile = FEditor->Drafts().DraftFileOf(fresh);
  EXPECT_TRUE(QFileInfo(freshFile).fileName().startsWith(QStringLiteral("new-")));
  ASSERT_TRUE(QFileInfo::exists(freshFile));

  // Closed while the service cannot be reached: the save fails and the drafts stay.
  FEditor->Cloud().SetBaseURL(QStringLiteral("http://127.0.0.1:1"));
  Answering(DR_Yes, [&] { FEditor->HostMessage(Message(FEditor->AppCloseMessage(), kAlice, 0)); });
  EXPECT_FALSE(FEditor->isVisible());
  FEditor.reset();
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_TRUE(QFileInfo::exists(freshFile));

  std::vector<TShownBox> shown;
  shown = Answering(DR_Yes, [&] {
    Open(kAlice, FService.AliceToken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sheet(TCloudServiceProcess::kAliceSheet)->Modified(); }, 10000));
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Text.startsWith(kDraftQuestion)) << shown[0].Text.toStdString();
  EXPECT_TRUE(shown[0].Text.contains(freshName));
  sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  EXPECT_TRUE(shown[0].Text.contains(sheet->Config()->PaperName()));
  EXPECT_TRUE(StateOf(sheet) == drawn);
  // The never-uploaded sheet is back as a new one, with its name and content.
  TSketraLayer* back = nullptr;
  const TPaperLayerList& list = FEditor->DrawPanel()->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Config()->PaperName() == freshName) back = list[i];
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Config()->PaperID(), 0);
  EXPECT_TRUE(back->Modified());
  EXPECT_TRUE(StateOf(back) == freshDrawn);

  // Saving uploads what came back and removes the drafts.
  bool saved = false;
  EXPECT_TRUE(Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); }).empty());
  EXPECT_TRUE(saved);
  FEditor->Drafts().FlushDrafts();
  EXPECT_TRUE(QDir(FEditor->Drafts().DraftFolder()).entryList(QDir::Files).isEmpty())
      << QDir(FEditor->Drafts().DraftFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
  FEditor.reset();
  EXPECT_TRUE(Answering(DR_Yes, [&] {
                Open(kAlice, FService.AliceToken);
                QTest::qWait(200);
              }).empty());
  EXPECT_TRUE(StateOf(Sheet(TCloudServiceProcess::kAliceSheet)) == drawn);
}

TEST_F(PaperEditorServiceTest, DeclinedDraftsAreKeptOrDiscardedAndADeletedSheetKeepsItsUnsavedDraft) {
  FKeepDrafts = true;
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  const QString file = FEditor->Drafts().DraftFileOf(sheet);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  FEditor->Drafts().WriteDrafts(true);
  ASSERT_TRUE(QFileInfo::exists(file));
  FEditor.reset();

  // No, and no to the removal: kept, and the sheet is as the cloud has it.
  auto shown = Answering(DR_No, [&] {
    Open(kAlice, FService.AliceToken);
    QTest::qWait(300);
  });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].Text.startsWith(kDraftQuestion));
  EXPECT_TRUE(shown[1].Text.startsWith(QStringLiteral("是否删除这些草稿？")));
  EXPECT_FALSE(Sheet(TCloudServiceProcess::kAliceSheet)->Modified());
  EXPECT_TRUE(QFileInfo::exists(file));
  FEditor.reset();

  // No, then yes to the removal: gone.
  int box = 0;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (box++ == 0)
      dialog->BtnCancleClick();
    else
      dialog->BtnOkClick();
  });
  answerer.start(20);
  Open(kAlice, FService.AliceToken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box == 2; }, 5000));
  answerer.stop();
  FEditor->Drafts().FlushDrafts();
  EXPECT_FALSE(QFileInfo::exists(file));

  // A sheet with unsaved changes deleted by the host's message keeps them, and its draft.
  sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  FEditor->Drafts().WriteDrafts(true);
  ASSERT_TRUE(QFileInfo::exists(file));
  const auto told = Answering(DR_OK, [&] {
    FEditor->HostMessage(
        Message(FEditor->AppDeleteProjectMessage(), kProject, TCloudServiceProcess::kAliceSheet));
  });
  EXPECT_FALSE(told.empty());
  EXPECT_EQ(Sheet(TCloudServiceProcess::kAliceSheet), sheet);
  FEditor->Drafts().FlushDrafts();
  EXPECT_TRUE(QFileInfo::exists(file));
  // Someone else's sheet is never drafted: it cannot become modified.
  TSketraLayer* bobs = Sheet(TCloudServiceProcess::kBobSheet);
  ASSERT_NE(bobs, nullptr);
  bobs->SetModified(true);
  FEditor->Drafts().WriteDrafts(true);
  EXPECT_FALSE(QFileInfo::exists(FEditor->Drafts().DraftFileOf(bobs)));
}

TEST_F(PaperEditorServiceTest, DraftOfASheetChangedOnTheCloudSinceIsOfferedWithANote) {
  FKeepDrafts = true;
  Open(kAlice, FService.AliceToken);
  TSketraLayer* sheet = Sheet(TCloudServiceProcess::kAliceSheet);
  const QString file = FEditor->Drafts().DraftFileOf(sheet);
  // The draft was based on an older state of the sheet than the cloud now has.
  sheet->Config()->SetUpdateTime(sheet->Config()->UpdateTime() - 100);
  Draw(sheet, TFloatRect{10, 10, 60, 60});
  FEditor->Drafts().WriteDrafts(true);
  FEditor.reset();
  const auto shown = Answering(DR_No, [&] {
    Open(kAlice, FService.AliceToken);
    QTest::qWait(300);
  });
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown[0].Text.contains(QStringLiteral("云端副本较新"))) << shown[0].Text.toStdString();
  EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace
