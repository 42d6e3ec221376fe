#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "MarkupSample.h"
#include "canvas/TRubberbandLayerEx.h"
#include "editor/TMarkupListPanel.h"
#include "sheets/TSheetCloudIntf.h"
#include "uikit/TXGListBox.h"

namespace {

// The signed-in user is 张三 (7), the creator of the sample's first sheet.
class TSignedIn : public TSheetCloudIntf {
 public:
  qint32 MyOstrelID() const override { return 7; }
  bool UploadPaperConfig(qint32, qint32, const QString&, bool) override { return false; }
};

int RowOf(const TMarkupListPanel& APanel, const T2DDrawObjectItem* AItem) {
  for (int i = 0; i < APanel.RowCount(); ++i)
    if (APanel.Row(i).Item == AItem) return i;
  return -1;
}

class MarkupListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sample.Panel->SetCloud(&Cloud);
    Sample.Panel->SetInited();
    Sample.Panel->SetCurPaperLayer(Sample.Mine);
  }
  TSignedIn Cloud;
  TMarkupSample Sample;
};

TEST_F(MarkupListPanelTest, FiltersSortsChoosesAndFollowsDeleteAndUndo) {
  TMarkupListPanel list(Sample.Panel.get());
  list.show();
  ASSERT_EQ(list.RowCount(), 14);

  TMarkupFilter byBob;
  byBob.Author = QStringLiteral("bob");
  list.SetFilter(byBob);
  EXPECT_EQ(list.RowCount(), 6);
  TMarkupFilter bobCallouts = byBob;
  bobCallouts.ByKind = true;
  bobCallouts.Kind = TMarkupKind::Callout;
  list.SetFilter(bobCallouts);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.Row(0).Text, QStringLiteral("椭圆\n说明"));
  list.SetFilter({});
  EXPECT_EQ(list.RowCount(), 14);

  // A click on the header's first column sorts by sheet; a second click turns the order.
  list.SortBy(TMarkupColumn::Kind, true);
  QWidget* header = list.findChild<QWidget*>(QStringLiteral("MarkupListHeader"));
  ASSERT_NE(header, nullptr);
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(list.SortColumn(), TMarkupColumn::Sheet);
  EXPECT_TRUE(list.SortAscending());
  const TSketraLayer* first = list.Row(0).Sheet;
  EXPECT_NE(list.Row(13).Sheet, first);
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_FALSE(list.SortAscending());
  EXPECT_EQ(list.Row(13).Sheet, first);

  // bob's ellipse lies on a sheet the user may not edit: outlined, not framed.
  const T2DDrawObjectItem* ellipse = Sample.Theirs->DrawObjectList().Items(1);
  list.ChooseRow(RowOf(list, ellipse));
  EXPECT_EQ(list.LastChoice(), TMarkupListPanel::TChoice::Outlined);
  EXPECT_EQ(list.Outline(), QRectF(300, 200, 80, 60));
  EXPECT_NE(Sample.Panel->RBLayer()->ChildLayer(), ellipse);

  // 张三's rectangle on the current sheet: framed, the outline gone.
  T2DDrawObjectItem* rect = Sample.Mine->DrawObjectList().Items(3);
  const int rectRow = RowOf(list, rect);
  list.ChooseRow(rectRow);
  EXPECT_EQ(list.LastChoice(), TMarkupListPanel::TChoice::Framed);
  EXPECT_EQ(Sample.Panel->RBLayer()->ChildLayer(), rect);
  EXPECT_EQ(Sample.Panel->CurDrawObject(), rect);
  EXPECT_TRUE(list.Outline().isEmpty());
  EXPECT_EQ(list.ListBox()->ItemIndex(), rectRow);

  // Deleting it takes its row away; undo brings it back.
  Sample.Mine->DeleteSelectObject();
  list.Refresh();
  EXPECT_EQ(list.RowCount(), 13);
  EXPECT_EQ(RowOf(list, rect), -1);
  ASSERT_TRUE(Sample.Mine->CanUndo());
  Sample.Mine->Undo();
  list.Refresh();
  EXPECT_EQ(list.RowCount(), 14);
  EXPECT_NE(RowOf(list, rect), -1);

  // A row chosen before the list heard of the deletion frames nothing and gives way.
  const int stale = RowOf(list, rect);
  Sample.Panel->SetCurDrawObject(rect);
  Sample.Mine->DeleteSelectObject();
  Sample.Panel->ClearSelection();
  list.ChooseRow(stale);
  EXPECT_EQ(Sample.Panel->RBLayer()->ChildLayer(), nullptr);
  EXPECT_EQ(list.RowCount(), 13);
  Sample.Mine->Undo();
  list.Refresh();

  // A hidden sheet's rows stay, greyed, and choosing one shows nothing.
  Sample.Theirs->SetVisible(false);
  list.Refresh();
  EXPECT_EQ(list.RowCount(), 14);
  list.ChooseRow(RowOf(list, ellipse));
  EXPECT_EQ(list.LastChoice(), TMarkupListPanel::TChoice::None);
}

TEST_F(MarkupListPanelTest, ClickingARowChoosesItAndAVoiceRowPlays) {
  TMarkupListPanel list(Sample.Panel.get());
  list.resize(560, 700);
  list.show();
  int played = 0;
  list.OnPlayVoice = [&](const TMarkupRow& ARow) {
    EXPECT_EQ(ARow.Kind, TMarkupKind::Voice);
    ++played;
  };
  TMarkupFilter voices;
  voices.ByKind = true;
  voices.Kind = TMarkupKind::Voice;
  list.SetFilter(voices);
  ASSERT_EQ(list.RowCount(), 2);
  TXGListBox* box = list.ListBox();
  const int mine = list.Row(0).Sheet == Sample.Mine ? 0 : 1;
  QTest::mouseClick(box, Qt::LeftButton, {}, box->RowRect(mine).center());
  EXPECT_EQ(box->ItemIndex(), mine);
  EXPECT_EQ(list.LastChoice(), TMarkupListPanel::TChoice::Framed);
  EXPECT_EQ(played, 1);
}

}  // namespace
