#include <gtest/gtest.h>

#include "TestRecords.h"
#include "persistence/ObjectMapper.h"

namespace {

class ObjectWriter : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestRecords(); }
};

std::unique_ptr<TTestRecord> FilledRecord() {
  auto r = std::make_unique<TTestRecord>();
  r->SetCount(-12);
  r->SetBig(9007199254740993LL);
  r->SetFlag(true);
  r->SetColour(TC_Blue);
  r->SetRatio(0.5f);
  r->SetScale(100.0);
  r->SetName(QStringLiteral("Plan \"A\"/B\n纸"));
  r->SetPoint(new TTestPoint(1.5, -2));
  r->SetInts({1, -2});
  r->SetLongs({-9223372036854775807LL - 1});
  r->SetBytes({0, 255});
  r->SetDoubles({0.25, 3});
  r->SetNames({QStringLiteral("x"), QString()});
  r->Points.push_back(std::make_unique<TTestPoint>(3, 4));
  r->SetUnmapped(99);
  return r;
}

TEST_F(ObjectWriter, WritesEveryKindSortedByKeyAndSkipsUnmappedFields) {
  EXPECT_EQ(
      ObjectToJson(FilledRecord().get()),
      QStringLiteral("{\"big\":9007199254740993,\"bytes\":[0,255],\"colour\":2,\"count\":-12,"
                     "\"doubles\":[0.25,3.],\"flag\":true,\"ints\":[1,-2],"
                     "\"longs\":[-9223372036854775808],\"name\":\"Plan \\\"A\\\"\\/B\n纸\","
                     "\"names\":[\"x\",\"\"],\"path\":\"{}\",\"point\":\"{\\\"x\\\":1.5,\\\"y\\\":-2.}\","
                     "\"points\":[{\"x\":3.,\"y\":4.}],\"ratio\":0.5,\"scale\":100.}"));
}

TEST_F(ObjectWriter, NoObjectIsWrittenAsEmptyObject) {
  EXPECT_EQ(ObjectToJson(nullptr), QStringLiteral("{}"));
  TTestHolder holder;
  EXPECT_EQ(holder.JsonString(), QStringLiteral("{\"inner\":\"{}\"}"));
}

TEST_F(ObjectWriter, SubclassReplacesABasePropertyInItsPlace) {
  const auto& props = TTestDerived::StaticClassInfo().Properties;
  ASSERT_EQ(props.size(), TTestRecord::StaticClassInfo().Properties.size() + 1);
  EXPECT_EQ(props[6].Name, QStringLiteral("NAME"));
  EXPECT_EQ(props[6].Key, QStringLiteral("name"));
  EXPECT_EQ(props.back().Key, QStringLiteral("extra"));
  TTestDerived d;
  ASSERT_TRUE(d.AssignFromJson(QStringLiteral("{\"name\":\"quiet\",\"extra\":\"e\"}")));
  EXPECT_EQ(d.Name(), QStringLiteral("QUIET"));
  EXPECT_EQ(d.Extra(), QStringLiteral("e"));
}

TEST_F(ObjectWriter, WrittenTextReadsBackToTheSameText) {
  auto original = FilledRecord();
  // An empty object property reads back as a new empty object, so give it one for a fixed point.
  original->SetPath(new TTestPointList());
  const QString text = original->JsonString();
  TTestRecord copy;
  ASSERT_TRUE(copy.AssignFromJson(text));
  EXPECT_EQ(copy.JsonString(), text);
  EXPECT_EQ(copy.Point()->Y(), -2);
  EXPECT_EQ(copy.Unmapped(), 0);
}

}  // namespace
