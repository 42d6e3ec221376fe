#include <gtest/gtest.h>

#include <functional>

#include "persistence/TCustomDataList.h"

namespace {

struct TItem {
  int Id;
};

std::vector<int> Ids(const TCustomDataList<TItem>& list) {
  std::vector<int> ids;
  for (TItem* item : list) ids.push_back(item->Id);
  return ids;
}

TEST(TCustomDataList, KeepsReferencesInOrderWithoutOwningThem) {
  TItem a{1}, b{2}, c{3};
  TCustomDataList<TItem> list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&b), 1);
  list.Insert(0, &c);
  list.Insert(3, &a);  // Count appends; duplicates are allowed
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1, 2, 1}));
  EXPECT_EQ(list.IndexOf(&a), 1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);

  TCustomDataList<TItem> other;
  other.Add(&b);
  list.Delete(2);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(other.Items(0)->Id, 2);  // still valid: the list freed nothing

  list.Remove(&a);  // only the first
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
  list.Remove(&b);  // absent: no change
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
  list.SetItems(1, &b);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 2}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TCustomDataList, MoveToFrontKeepsTheOthersInOrder) {
  TItem items[4] = {{0}, {1}, {2}, {3}};
  TCustomDataList<TItem> list;
  for (TItem& i : items) list.Add(&i);
  TItem* moved = list.Items(2);
  list.Delete(2);
  list.Insert(0, moved);
  EXPECT_EQ(Ids(list), (std::vector<int>{2, 0, 1, 3}));
}

TEST(TCustomDataList, IndexOutOfRangeRaisesAndLeavesTheListUnchanged) {
  TItem a{1}, b{2};
  TCustomDataList<TItem> list;
  list.Add(&a);
  list.Add(&b);
  const std::vector<std::function<void()>> bad = {
      [&] { list.Items(2); },        [&] { list.Items(-1); },     [&] { list.Delete(2); },
      [&] { list.Delete(-1); },      [&] { list.Insert(3, &a); }, [&] { list.Insert(-1, &a); },
      [&] { list.SetItems(2, &a); },
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(bad[i](), EArgumentOutOfRange) << "case " << i;
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2})) << "case " << i;
  }
  TCustomDataList<TItem> empty;
  EXPECT_THROW(empty.Items(0), EArgumentOutOfRange);
  EXPECT_THROW(empty.Delete(0), EArgumentOutOfRange);
}

}  // namespace
