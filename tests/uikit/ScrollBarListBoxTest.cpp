#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <set>

#include "uikit/TXGListBox.h"
#include "uikit/TXGScrollBar.h"

namespace {
// A list of `rows` rows of 20 pixels in a 200 x 100 frame, with its bar at the right.
struct ListFixture {
  QWidget frame;
  TXGListBox* list;
  TXGScrollBar* bar;
  explicit ListFixture(int rows = 0) {
    frame.resize(210, 100);
    list = new TXGListBox(&frame);
    list->setGeometry(0, 0, 200, 100);
    list->SetItemHeight(20);
    bar = new TXGScrollBar(&frame);
    bar->setGeometry(200, 0, 10, 100);
    list->SetVertScrollBar(bar);
    list->SetDataCount(rows);
    frame.show();
  }
};
}  // namespace

TEST(ScrollBar, ThumbOfALinkedBarKeepsItsMinimum) {
  ListFixture f(100000);
  for (auto [length, minimum] : {std::pair{50, 10}, {80, 20}, {31, 3}, {300, 20}}) {
    f.bar->resize(10, length);
    f.bar->Update();
    EXPECT_EQ(f.bar->BarSize(), minimum) << "bar length " << length;
  }
}

TEST(ScrollBar, DraggingPastEitherEndStopsAtTheEnds) {
  ListFixture f(50);  // 1000 pixels of rows in a 100-pixel view
  TXGScrollBar* bar = f.bar;
  const int free = bar->FreeLength();
  ASSERT_GT(free, 0);
  double lastPercent = -1;
  bar->OnUpdatePercent = [&](QObject*, double p) { lastPercent = p; };
  const QPoint thumb = bar->ThumbRect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QTest::mouseMove(bar, thumb + QPoint(0, 500));
  EXPECT_EQ(bar->BarPosition(), free);
  EXPECT_DOUBLE_EQ(bar->Percent(), 100);
  EXPECT_DOUBLE_EQ(lastPercent, 100);
  EXPECT_EQ(f.list->OffsetY(), f.list->TotalHeight() - f.list->height());
  QTest::mouseMove(bar, thumb + QPoint(0, -1000));
  EXPECT_EQ(bar->BarPosition(), 0);
  EXPECT_DOUBLE_EQ(bar->Percent(), 0);
  EXPECT_EQ(f.list->OffsetY(), 0);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb);
  EXPECT_FALSE(bar->IsMouseDown());
}

TEST(ScrollBar, PercentSetterClampsAndDoesNotNotify) {
  ListFixture f(50);
  int notified = 0;
  f.bar->OnUpdatePercent = [&](QObject*, double) { ++notified; };
  f.bar->SetPercent(150);
  EXPECT_DOUBLE_EQ(f.bar->Percent(), 100);
  EXPECT_EQ(f.bar->BarPosition(), f.bar->FreeLength());
  f.bar->SetPercent(-3);
  EXPECT_DOUBLE_EQ(f.bar->Percent(), 0);
  EXPECT_EQ(notified, 0);
}

TEST(ScrollBar, TrackPressLandsTheThumbsFarEndAtThePointer) {
  ListFixture f(50);
  const int y = 70;
  QTest::mouseClick(f.bar, Qt::LeftButton, {}, QPoint(5, y));
  EXPECT_EQ(f.bar->BarPosition(),
            std::clamp(y - f.bar->ButtonSize() - f.bar->BarSize(), 0, f.bar->FreeLength()));
  EXPECT_GT(f.list->OffsetY(), 0);
}

TEST(ScrollBar, EndButtonsStepOnePercentAndRepeatWhileHeld) {
  ListFixture f(50);
  QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(5, 97));
  EXPECT_DOUBLE_EQ(f.bar->Percent(), 1);
  QTest::qWait(60);
  EXPECT_GT(f.bar->Percent(), 1);
  QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(5, 97));
  const double held = f.bar->Percent();
  QTest::qWait(40);
  EXPECT_DOUBLE_EQ(f.bar->Percent(), held);
  // The start button stops at 0.
  f.bar->SetPercent(0.5);
  QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(5, 2));
  QTest::qWait(30);
  QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(5, 2));
  EXPECT_DOUBLE_EQ(f.bar->Percent(), 0);
}

TEST(ScrollBar, WheelOnTheListMovesTheBar) {
  ListFixture f(50);
  QWheelEvent down(QPointF(10, 10), f.list->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                   {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.list, &down);
  EXPECT_GT(f.bar->Percent(), 0);
  EXPECT_GT(f.list->OffsetY(), 0);
}

TEST(ListBox, ScrollBarShowsOnlyOnceRowsOverflow) {
  ListFixture f(0);
  EXPECT_FALSE(f.bar->isVisible());
  f.list->SetDataCount(3);  // 60 of 100 pixels
  EXPECT_FALSE(f.bar->isVisible());
  f.list->SetDataCount(5);  // exactly fills the view
  EXPECT_FALSE(f.bar->isVisible());
  f.list->SetDataCount(6);
  EXPECT_TRUE(f.bar->isVisible());
  f.list->SetDataCount(2);
  EXPECT_FALSE(f.bar->isVisible());
}

TEST(ListBox, ItemIndexOutsideTheRangeClearsTheSelection) {
  ListFixture f(10);
  f.list->SetItemIndex(4);
  EXPECT_EQ(f.list->ItemIndex(), 4);
  EXPECT_EQ(f.list->OffsetY(), 80);  // row 4 is the top row
  EXPECT_GT(f.bar->Percent(), 0);
  for (int bad : {-1, 10, 11}) {
    f.list->SetItemIndex(4);
    f.list->SetItemIndex(bad);
    EXPECT_EQ(f.list->ItemIndex(), -1) << bad;
  }
}

TEST(ListBox, ShrinkingTheRowsDropsASelectionPastTheEnd) {
  ListFixture f(10);
  f.list->SetItemIndex(8);
  f.list->SetDataCount(5);
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_LE(f.list->OffsetY(), std::max(0, f.list->TotalHeight() - f.list->height()));
}

TEST(ListBox, PaintsOnlyTheRowsInView) {
  ListFixture f(10000);
  std::set<int> asked;
  f.list->OnGetTextString = [&](QObject*, int node, int& count, int, QString& text, QColor&) {
    asked.insert(node);
    count = 1;
    text = QString::number(node);
  };
  f.list->NotifyScrollPos(50);
  const QImage img = f.list->grab().toImage();
  ASSERT_FALSE(img.isNull());
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(asked.size(), 7u);
  const int first = f.list->OffsetY() / 20;
  EXPECT_EQ(*asked.begin(), first);
}

TEST(ListBox, PressSelectsTheRowOrClearsBelowTheRows) {
  ListFixture f(3);
  QTest::mouseClick(f.list, Qt::LeftButton, {}, QPoint(50, 25));
  EXPECT_EQ(f.list->ItemIndex(), 1);
  QTest::mouseClick(f.list, Qt::RightButton, {}, QPoint(50, 45));
  EXPECT_EQ(f.list->ItemIndex(), 1);  // right button ignored without right-click selection
  QTest::mouseClick(f.list, Qt::LeftButton, {}, QPoint(50, 90));
  EXPECT_EQ(f.list->ItemIndex(), -1);
  f.list->AllowMouseSelelect = false;
  QTest::mouseClick(f.list, Qt::LeftButton, {}, QPoint(50, 5));
  EXPECT_EQ(f.list->ItemIndex(), -1);
}

TEST(ListBox, MouseRowChangesAreReported) {
  ListFixture f(3);
  int changes = 0;
  f.list->OnMouseIndexChange = [&](QObject*) { ++changes; };
  QTest::mouseMove(f.list, QPoint(50, 5));
  QTest::mouseMove(f.list, QPoint(60, 8));
  QTest::mouseMove(f.list, QPoint(60, 45));
  EXPECT_EQ(f.list->MouseIndex(), 2);
  EXPECT_EQ(changes, 2);
}
