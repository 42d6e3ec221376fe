#include <gtest/gtest.h>

#include "TestRecords.h"
#include "persistence/ObjectMapper.h"

namespace {

class ColleList : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestRecords(); }
};

TEST_F(ColleList, WritesItemsInOrderAndReadsThemBack) {
  TTestPointList list;
  EXPECT_EQ(list.JsonString(), QStringLiteral("{\"collearray\":[]}"));
  list.Add(new TTestPoint(1, 0));
  list.Add(std::make_unique<TTestPoint>(2, 0));
  list.Add(new TTestPoint(3, 0.5));
  const QString text = list.JsonString();
  EXPECT_EQ(text, QStringLiteral(
                      "{\"collearray\":[{\"x\":1.,\"y\":0.},{\"x\":2.,\"y\":0.},{\"x\":3.,\"y\":0.5}]}"));

  TTestPointList copy;
  ASSERT_TRUE(copy.AssignFromJson(text));
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.GetItem(i)->X(), i + 1);
  EXPECT_EQ(copy.JsonString(), text);
}

TEST_F(ColleList, ReadingReplacesTheItems) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"{\"collearray\":[]}", 0},
      {"{}", 0},                                               // missing key empties the list
      {"{\"collearray\":{\"x\":1}}", 0},                       // not an array: emptied as well
      {"{\"collearray\":[{\"x\":1},2,\"s\",null,[],{}]}", 2},  // non-objects are skipped
  };
  for (const Case& c : cases) {
    TTestPointList list;
    list.Add(new TTestPoint(9, 9));
    ASSERT_TRUE(list.AssignFromJson(QString::fromUtf8(c.text))) << c.text;
    EXPECT_EQ(list.Count(), c.count) << c.text;
  }
}

TEST_F(ColleList, IndexOutsideTheListIsAnError) {
  TTestPointList list;
  list.Add(new TTestPoint());
  EXPECT_NO_THROW(list.GetItem(0));
  EXPECT_THROW(list.GetItem(1), std::out_of_range);
  EXPECT_THROW(list.GetItem(-1), std::out_of_range);
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ColleList, ListAsAnObjectPropertyRoundTrips) {
  TTestRecord r;
  auto* path = new TTestPointList();
  path->Add(new TTestPoint(1, 2));
  path->Add(new TTestPoint(3, 4));
  r.SetPath(path);
  r.SetPoint(new TTestPoint());
  const QString text = r.JsonString();
  TTestRecord back;
  ASSERT_TRUE(back.AssignFromJson(text));
  ASSERT_NE(back.Path(), nullptr);
  ASSERT_EQ(back.Path()->Count(), 2);
  EXPECT_EQ(back.Path()->GetItem(1)->Y(), 4);
  EXPECT_EQ(back.JsonString(), text);
}

}  // namespace
