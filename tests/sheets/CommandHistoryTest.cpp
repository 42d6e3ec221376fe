#include "SheetTestSupport.h"
#include "sheets/TCommand.h"
#include "sheets/TSketraLayer.h"

namespace {

class CommandHistoryTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel->SetInited();
    FSheet = NewSheet();
  }
  TSketraLayer* FSheet = nullptr;
};

TEST_F(CommandHistoryTest, NewSheetHasNothingToUndoOrRedo) {
  EXPECT_FALSE(FSheet->CanUndo());
  EXPECT_FALSE(FSheet->CanRedo());
  FSheet->Undo();
  FSheet->Redo();
  EXPECT_EQ(FSheet->CommandCount(), 0);
}

TEST_F(CommandHistoryTest, UndoTwoRectanglesThenRedoBringsTheSameFirstBackOnTop) {
  T2DDrawObjectItem* base = FSheet->CreateDrawObject(DS_Ellipse);
  FSheet->Undo();
  FSheet->Redo();
  T2DDrawObjectItem* first = FSheet->CreateDrawObject(DS_Rectangle);
  T2DDrawObjectItem* second = FSheet->CreateDrawObject(DS_Rectangle);
  FSheet->Undo();
  FSheet->Undo();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 1);
  EXPECT_FALSE(first->Visible());
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(FSheet->CacheObjectList().Count(), 2);
  FSheet->Redo();
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 2);
  EXPECT_EQ(FSheet->DrawObjectList().Last(), first);
  EXPECT_EQ(FSheet->DrawObjectList().First(), base);
  EXPECT_TRUE(first->Visible());
  EXPECT_TRUE(FSheet->CanRedo());
  FSheet->Redo();
  EXPECT_EQ(FSheet->DrawObjectList().Last(), second);
  EXPECT_FALSE(FSheet->CanRedo());
}

TEST_F(CommandHistoryTest, NewChangeAfterUndoDropsTheRedoRunIntoThePool) {
  FSheet->CreateDrawObject(DS_Rectangle);
  FSheet->CreateDrawObject(DS_Rectangle);
  FSheet->Undo();
  FSheet->Undo();
  EXPECT_TRUE(FSheet->CanRedo());
  T2DDrawObjectItem* third = FSheet->CreateDrawObject(DS_Ellipse);
  EXPECT_FALSE(FSheet->CanRedo());
  EXPECT_EQ(FSheet->CommandCount(), 1);
  // One pooled node was reused for the new change, the other waits.
  EXPECT_EQ(FSheet->PoolCount(), 1);
  EXPECT_EQ(FSheet->CacheObjectList().Count(), 2);
  FSheet->Undo();
  EXPECT_EQ(FSheet->CacheObjectList().Last(), third);
}

TEST_F(CommandHistoryTest, DeleteUndoRedoWorkOnTheSameItemObject) {
  T2DDrawObjectItem* item = FSheet->CreateDrawObject(DS_Rectangle);
  FSheet->SetModified(false);
  int fired = 0;
  FPanel->OnDrawObject = [&](void*) { ++fired; };
  FPanel->SetCurDrawObject(item);
  FSheet->DeleteSelectObject();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
  EXPECT_EQ(FSheet->CacheObjectList().First(), item);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
  EXPECT_FALSE(item->Visible());
  EXPECT_TRUE(FSheet->Modified());
  EXPECT_GT(fired, 0);
  FSheet->Undo();
  ASSERT_EQ(FSheet->DrawObjectList().Count(), 1);
  EXPECT_EQ(FSheet->DrawObjectList().First(), item);
  EXPECT_TRUE(item->Visible());
  FSheet->Redo();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
  EXPECT_EQ(FSheet->CacheObjectList().Count(), 1);
  // Undo the deletion and the creation, redo both.
  FSheet->Undo();
  FSheet->Undo();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
  FSheet->Redo();
  FSheet->Redo();
  EXPECT_EQ(FSheet->DrawObjectList().Count(), 0);
  EXPECT_FALSE(FSheet->CanRedo());
}

TEST_F(CommandHistoryTest, NothingIsRecordedBeforeThePanelIsInitialised) {
  auto panel = MakePanel();
  TSketraLayer* sheet = NewSheetOn(*panel);
  sheet->CreateDrawObject(DS_Rectangle);
  EXPECT_FALSE(sheet->CanUndo());
}

TEST_F(CommandHistoryTest, CommandNodesLinkBothWays) {
  TCommand first, second;
  first.SetNext(&second);
  second.SetPeriod(&first);
  int redone = 0, undone = 0;
  second.SetRedoEvent([&](TCommand* Sender) { redone += Sender == &second; });
  second.SetUndoEvent([&](TCommand* Sender) { undone += Sender == &second; });
  EXPECT_FALSE(first.CanUndo());
  EXPECT_TRUE(first.CanRedo());
  EXPECT_EQ(first.Redo(), &second);
  EXPECT_EQ(second.Undo(), &first);
  EXPECT_EQ(redone, 1);
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(second.CanRedo());
  EXPECT_EQ(second.Redo(), nullptr);
}

}  // namespace
