// Every kind of change a user makes to a sheet is one step of its history: undone, the sheet's items,
// ink and archive are those before it; redone, those after it.
#include <QDir>
#include <QImage>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SheetTestSupport.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DLineItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetHistory.h"
#include "sheets/TSketraLayer.h"

namespace {

// What a user could tell apart: the live items (which objects, in which order, with what state), the
// ink of every tile and what the archive holds.
struct TSheetState {
  std::vector<const void*> Items;
  std::vector<QString> Json;
  std::vector<TFloatRect> Locations;
  std::vector<QImage> Ink;
  std::vector<TArchiveEntry> Archive;
};

class SheetStepsTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FSheet = NewSheet();
    // What the sheet held when it was opened is nobody's step.
    FRect = FSheet->CreateDrawObject(DS_Rectangle);
    FRect->SetLocation(TFloatRect{20, 20, 90, 70});
    FNote = dynamic_cast<T2DColorTextItem*>(FSheet->CreateDrawObject(DS_ColorText));
    FNote->SetLocation(TFloatRect{150, 40, 260, 90});
    FNote->SetText(QStringLiteral("first"));
    Stroke({{10, 150}, {120, 160}, {200, 140}});
    FPanel->SetInited();
    ASSERT_EQ(FSheet->CommandCount(), 0);
  }

  void TearDown() override {
    TSheetHistory::SetInkBudget(TSheetHistory::kDefaultInkBudget);
    SheetFixture::TearDown();
  }

  void Stroke(const std::vector<QPointF>& APoints) {
    FSheet->BeginInkGesture();
    FSheet->DrawLineObject()->Clear();
    FSheet->DrawLineObject()->SetCurPenStyte();
    for (const QPointF& p : APoints)
      FSheet->DrawLineObject()->AddPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
    FSheet->FlushLine();
    FSheet->DrawLineObject()->Clear();
    FSheet->EndInkGesture();
  }

  void Erase(const std::vector<QPoint>& APoints) {
    FSheet->BeginInkGesture();
    for (const QPoint& p : APoints) FSheet->EraseAt(p.x(), p.y());
    FSheet->EndInkGesture();
  }

  void Change(T2DDrawObjectItem* AItem, const std::function<void()>& AChange) {
    FSheet->BeginItemChange(AItem);
    AChange();
    FSheet->EndItemChange(AItem);
  }

  TSheetState State() {
    TSheetState state;
    for (T2DDrawObjectItem* item : FSheet->DrawObjectList()) {
      state.Items.push_back(item);
      state.Json.push_back(item->GetJsonString());
      state.Locations.push_back(item->Location());
    }
    for (int i = 0; i < FSheet->LineLayerCount(); ++i) {
      const TInkLayer* tile = FSheet->LineLayer(i);
      state.Ink.push_back(tile != nullptr && tile->AnyInk() ? tile->ToImage() : QImage());
    }
    while (!state.Ink.empty() && state.Ink.back().isNull()) state.Ink.pop_back();
    const QString archive = FTemp.filePath(QStringLiteral("state.zip"));
    QFile::remove(archive);
    EXPECT_TRUE(FSheet->WriteArchive(archive));
    state.Archive = ReadArchive(archive);
    return state;
  }

  static void ExpectSame(const TSheetState& AWas, const TSheetState& AIs, const char* AWhen) {
    SCOPED_TRACE(AWhen);
    EXPECT_EQ(AIs.Items, AWas.Items);
    EXPECT_EQ(AIs.Json, AWas.Json);
    EXPECT_EQ(AIs.Locations, AWas.Locations);
    ASSERT_EQ(AIs.Ink.size(), AWas.Ink.size());
    for (size_t i = 0; i < AIs.Ink.size(); ++i) EXPECT_TRUE(AIs.Ink[i] == AWas.Ink[i]) << "tile " << i;
    ASSERT_EQ(EntryNames(AIs.Archive), EntryNames(AWas.Archive));
    for (size_t i = 0; i < AIs.Archive.size(); ++i)
      EXPECT_EQ(AIs.Archive[i].Data, AWas.Archive[i].Data) << AIs.Archive[i].Name.toStdString();
  }

  TSketraLayer* FSheet = nullptr;
  T2DDrawObjectItem* FRect = nullptr;
  T2DColorTextItem* FNote = nullptr;
};

TEST_F(SheetStepsTest, EachKindOfChangeIsOneStepThatUndoesAndRedoesExactly) {
  struct TCase {
    const char* Name;
    std::function<void()> Do;
  };
  const std::vector<TCase> cases = {
      {"draw an ellipse",
       [&] {
         FSheet->CreateDrawObject(DS_Ellipse)->SetLocation(TFloatRect{30, 100, 80, 130});
       }},
      // An undone deletion comes back on top of its sheet's items: the note, drawn last, is on top.
      {"delete",
       [&] {
         FPanel->SetCurDrawObject(FNote);
         FSheet->DeleteSelectObject();
       }},
      {"move", [&] { Change(FRect, [&] {
                       FRect->SetLocation(TFloatRect{45.5f, 31, 115.5f, 81});
                     }); }},
      {"size", [&] { Change(FRect, [&] {
                       FRect->SetLocation(TFloatRect{20, 20, 140, 99});
                     }); }},
      {"rotate", [&] { Change(FRect, [&] { dynamic_cast<T2DAffineItem*>(FRect)->SetAngle(35); }); }},
      {"colour", [&] { FSheet->SetItemPenColor(FRect, QStringLiteral("4278190335")); }},
      {"width", [&] { FSheet->SetItemThickness(FRect, 6); }},
      {"font", [&] { Change(FNote, [&] { FNote->SetFontSize(20); }); }},
      {"text edit",
       [&] {
         Change(FNote, [&] {
           FNote->SetText(QStringLiteral("firs"));
           FNote->SetText(QStringLiteral("first, then more"));
         });
       }},
      {"collapse", [&] { Change(FNote, [&] { FNote->SetIsMinMode(true); }); }},
      {"paste",
       [&] {
         FPanel->SetCurDrawObject(FRect);
         FSheet->CopyToClipBoard();
         FSheet->CopyFromClipBoard();
       }},
      {"pen stroke",
       [&] {
         Stroke({{20, 180}, {150, 120}, {290, 190}});
       }},
      {"erase",
       [&] {
         Erase({{60, 155}, {70, 156}, {140, 150}});
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSheetState before = State();
    c.Do();
    const TSheetState after = State();
    ASSERT_TRUE(FSheet->CanUndo());
    FSheet->SetModified(false);
    FSheet->Undo();
    EXPECT_TRUE(FSheet->Modified());
    ExpectSame(before, State(), "undone");
    FSheet->SetModified(false);
    FSheet->Redo();
    EXPECT_TRUE(FSheet->Modified());
    ExpectSame(after, State(), "redone");
    FSheet->Undo();
    ExpectSame(before, State(), "undone again");
  }
}

TEST_F(SheetStepsTest, TwoHundredRandomChangesUndoToTheStartAndRedoToTheEnd) {
  std::mt19937 random(30);
  const auto pick = [&](int AFrom, int ATo) {
    return std::uniform_int_distribution<int>(AFrom, ATo)(random);
  };
  const TSheetState start = State();
  for (int i = 0; i < 200; ++i) {
    const int count = FSheet->DrawObjectList().Count();
    T2DDrawObjectItem* item = count > 0 ? FSheet->DrawObjectList()[pick(0, count - 1)] : nullptr;
    const float x = static_cast<float>(pick(0, 250)), y = static_cast<float>(pick(0, 150));
    switch (item == nullptr ? 0 : pick(0, 10)) {
      case 0:
        FSheet->CreateDrawObject(pick(0, 1) ? DS_Rectangle : DS_Straight)
            ->SetLocation({x, y, x + 30, y + 20});
        break;
      case 1:
        // The topmost: an undone deletion comes back on top of the sheet's items.
        FPanel->SetCurDrawObject(FSheet->DrawObjectList().Last());
        FSheet->DeleteSelectObject();
        break;
      case 2:
        Change(item, [&] { item->SetLocation({x, y, x + 40, y + 25}); });
        break;
      case 3:
        if (auto* affine = dynamic_cast<T2DAffineItem*>(item))
          Change(item, [&] { affine->SetAngle(pick(-90, 90)); });
        break;
      case 4:
        if (dynamic_cast<T2DTextItem*>(item) == nullptr)
          FSheet->SetItemPenColor(item,
                                  pick(0, 1) ? QStringLiteral("4278190335") : QStringLiteral("4278220032"));
        break;
      case 5:
        FSheet->SetItemThickness(item, pick(0, 1) ? 3 : 6);
        break;
      case 6:
        if (auto* note = dynamic_cast<T2DColorTextItem*>(item))
          Change(item, [&] { note->SetText(QString::number(i)); });
        else
          Stroke({{x, y}, {x + 20, y + 30}});
        break;
      case 7:
        FPanel->SetCurDrawObject(item);
        FSheet->CopyToClipBoard();
        FSheet->CopyFromClipBoard();
        break;
      case 8:
        Stroke({{x, y}, {x + pick(-60, 60), y + pick(-40, 40)}, {x + 10, y + 5}});
        break;
      default:
        Erase(
            {{static_cast<int>(x), static_cast<int>(y)}, {static_cast<int>(x) + 5, static_cast<int>(y) + 3}});
        break;
    }
  }
  const TSheetState end = State();
  // Some picks change nothing (a turn of a line, erasing where there is no ink) and are no step.
  ASSERT_GT(FSheet->CommandCount(), 120);
  while (FSheet->CanUndo()) FSheet->Undo();
  ExpectSame(start, State(), "all undone");
  while (FSheet->CanRedo()) FSheet->Redo();
  ExpectSame(end, State(), "all redone");
}

TEST_F(SheetStepsTest, PastTheBudgetTheOldestStrokesGoWholeAndTheRestStillUndoInOrder) {
  // Each stroke keeps a few blocks: the budget holds about three strokes.
  const size_t block = sizeof(quint32) * TInkLayer::kBlockSize * TInkLayer::kBlockSize;
  TSheetHistory::SetInkBudget(block * 7);
  std::vector<TSheetState> after;
  after.push_back(State());
  for (int i = 0; i < 8; ++i) {
    const float y = 20.0f + 20.0f * i;
    Stroke({{10, y}, {100, y}});
    after.push_back(State());
    EXPECT_LE(TSheetHistory::TotalInkBytes(), TSheetHistory::InkBudget());
  }
  EXPECT_LT(FSheet->CommandCount(), 8);
  EXPECT_GE(FSheet->CommandCount(), 1);
  const int kept = FSheet->CommandCount();
  while (FSheet->CanUndo()) FSheet->Undo();
  // Back to the state after a whole stroke, never between the halves of one.
  ExpectSame(after[static_cast<size_t>(8 - kept)], State(), "as far back as the budget keeps");
  while (FSheet->CanRedo()) FSheet->Redo();
  ExpectSame(after.back(), State(), "redone");
}

TEST_F(SheetStepsTest, TheNewestGestureStaysUndoableEvenAboveTheBudget) {
  TSheetHistory::SetInkBudget(1);
  const TSheetState before = State();
  Stroke({{10, 30}, {280, 190}});
  ASSERT_TRUE(FSheet->CanUndo());
  FSheet->Undo();
  ExpectSame(before, State(), "undone");
  // The next one lets it go.
  FSheet->Redo();
  Stroke({{10, 100}, {280, 20}});
  EXPECT_EQ(FSheet->CommandCount(), 1);
}

TEST_F(SheetStepsTest, ASheetTheUserMayNotEditRecordsNothingAndUndoesNothing) {
  FSheet->SetItemPenColor(FRect, QStringLiteral("4278190335"));
  Stroke({{20, 180}, {150, 120}});
  ASSERT_EQ(FSheet->CommandCount(), 2);
  // The sheet now counts as someone else's: its history cannot change it any more.
  FSheet->Config()->SetCreatorOstrelID(99);
  const TSheetState before = State();
  FSheet->Undo();
  FSheet->Undo();
  ExpectSame(before, State(), "undo refused");
  Change(FRect, [&] {});
  FSheet->SetItemThickness(FRect, 6);
  EXPECT_EQ(FRect->Thickness(), 1);
  Stroke({{20, 20}, {150, 20}});
  EXPECT_EQ(FSheet->CommandCount(), 2);
}

TEST_F(SheetStepsTest, ANewStepAfterUndoCutsTheRedoBranchAndFreesItsInk) {
  Stroke({{20, 180}, {150, 120}});
  const size_t one = FSheet->History().InkBytes();
  ASSERT_GT(one, 0u);
  Stroke({{20, 20}, {150, 20}});
  FSheet->Undo();
  FSheet->Undo();
  Change(FRect, [&] { FRect->SetLocation(TFloatRect{0, 0, 10, 10}); });
  EXPECT_FALSE(FSheet->CanRedo());
  EXPECT_EQ(FSheet->History().InkBytes(), 0u);
  EXPECT_EQ(TSheetHistory::TotalInkBytes(), 0u);
}

TEST_F(SheetStepsTest, SeveralItemsChangedByOneActionAreOneStep) {
  const TSheetState before = State();
  std::vector<TSketraLayer::TItemChange> changes;
  for (T2DDrawObjectItem* item :
       {static_cast<T2DDrawObjectItem*>(FRect), static_cast<T2DDrawObjectItem*>(FNote)}) {
    TSketraLayer::TItemChange change{item, TSketraLayer::ItemState(*item), {}};
    TFloatRect r = item->Location();
    item->SetLocation(TFloatRect{r.Left + 7, r.Top + 3, r.Right + 7, r.Bottom + 3});
    change.After = TSketraLayer::ItemState(*item);
    changes.push_back(std::move(change));
  }
  // A change that changed nothing is no part of the step.
  changes.push_back(TSketraLayer::TItemChange{FRect, changes[0].After, changes[0].After});
  FSheet->RecordItemChanges(std::move(changes));
  const TSheetState after = State();
  EXPECT_EQ(FSheet->CommandCount(), 1);
  FSheet->Undo();
  ExpectSame(before, State(), "both back");
  FSheet->Redo();
  ExpectSame(after, State(), "both moved again");
}

}  // namespace
