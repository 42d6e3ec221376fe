// A sheet's undo history on its own: no sheet, no items, only the handlers it is given.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "sheets/TSheetHistory.h"

namespace {

class SheetHistoryTest : public ::testing::Test {
 protected:
  // Records a change named AName whose handlers log "undo AName" and "redo AName".
  TCommand* Change(const QString& AName) {
    return FHistory.Record(
        nullptr, [this, AName](TCommand*) { FLog << QStringLiteral("undo ") + AName; },
        [this, AName](TCommand*) { FLog << QStringLiteral("redo ") + AName; });
  }

  TSheetHistory FHistory;
  QStringList FLog;
};

TEST_F(SheetHistoryTest, UndoAndRedoAtTheEndsRunNothing) {
  FHistory.Undo();
  FHistory.Redo();
  EXPECT_TRUE(FLog.isEmpty());
  Change(QStringLiteral("a"));
  FHistory.Redo();
  FHistory.Undo();
  FHistory.Undo();
  FHistory.Redo();
  FHistory.Redo();
  EXPECT_EQ(FLog, QStringList({QStringLiteral("undo a"), QStringLiteral("redo a")}));
  EXPECT_TRUE(FHistory.CanUndo());
  EXPECT_FALSE(FHistory.CanRedo());
}

TEST_F(SheetHistoryTest, HandlersSeeTheirOwnNode) {
  TCommand* seen = nullptr;
  TCommand* made = FHistory.Record(
      nullptr, [&](TCommand* ASender) { seen = ASender; }, nullptr);
  FHistory.Undo();
  EXPECT_EQ(seen, made);
}

TEST_F(SheetHistoryTest, NewChangeAfterUndoCutsTheRedoRunAndReusesItsNodes) {
  TCommand* a = Change(QStringLiteral("a"));
  Change(QStringLiteral("b"));
  Change(QStringLiteral("c"));
  FHistory.Undo();
  FHistory.Undo();
  ASSERT_TRUE(FHistory.CanRedo());
  FLog.clear();
  TCommand* d = Change(QStringLiteral("d"));
  EXPECT_FALSE(FHistory.CanRedo());
  EXPECT_EQ(FHistory.Count(), 2);
  // b and c went to the pool; one of them came back blank for d.
  EXPECT_EQ(FHistory.PoolCount(), 1);
  EXPECT_NE(d, a);
  EXPECT_EQ(d->Period(), a);
  // The cut-off changes are gone for good: nothing redoes them, undo walks d then a.
  FHistory.Redo();
  FHistory.Undo();
  FHistory.Undo();
  FHistory.Undo();
  FHistory.Redo();
  FHistory.Redo();
  FHistory.Redo();
  EXPECT_EQ(FLog, QStringList({QStringLiteral("undo d"), QStringLiteral("undo a"), QStringLiteral("redo a"),
                               QStringLiteral("redo d")}));
}

TEST_F(SheetHistoryTest, PooledNodesServeLaterChangesWithoutGrowing) {
  for (int i = 0; i < 3; ++i) Change(QString::number(i));
  for (int i = 0; i < 3; ++i) FHistory.Undo();
  // Every change after the cut takes a pooled node until the pool is empty.
  for (int i = 0; i < 3; ++i) {
    Change(QStringLiteral("n") + QString::number(i));
    EXPECT_EQ(FHistory.PoolCount(), 2 - i);
    EXPECT_EQ(FHistory.Count(), i + 1);
  }
  Change(QStringLiteral("more"));
  EXPECT_EQ(FHistory.PoolCount(), 0);
  EXPECT_EQ(FHistory.Count(), 4);
}

TEST_F(SheetHistoryTest, ClearForgetsEverythingAndRunsNoHandler) {
  Change(QStringLiteral("a"));
  Change(QStringLiteral("b"));
  FHistory.Undo();
  FLog.clear();
  FHistory.Clear();
  EXPECT_TRUE(FLog.isEmpty());
  EXPECT_FALSE(FHistory.CanUndo());
  EXPECT_FALSE(FHistory.CanRedo());
  EXPECT_EQ(FHistory.Count(), 0);
  EXPECT_EQ(FHistory.PoolCount(), 0);
  FHistory.Undo();
  FHistory.Redo();
  EXPECT_TRUE(FLog.isEmpty());
  // It records again from a clean start.
  Change(QStringLiteral("c"));
  FHistory.Undo();
  EXPECT_EQ(FLog, QStringList({QStringLiteral("undo c")}));
  EXPECT_FALSE(FHistory.CanUndo());
}

}  // namespace
