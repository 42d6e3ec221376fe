#include <gtest/gtest.h>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"

using namespace sketra::json;

namespace {

struct ReadCase {
  const char16_t* text;
  const char16_t* rewritten;  // what the writer makes of the parsed value; nullptr: the parse fails
};

class ParseTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParseTest, ParsesOrRefuses) {
  const TParseResult r = Parse(QStringView(GetParam().text));
  if (GetParam().rewritten == nullptr) {
    EXPECT_FALSE(r) << QString::fromUtf16(GetParam().text).toStdString();
    EXPECT_FALSE(r.Error.Message.isEmpty());
  } else {
    ASSERT_TRUE(r) << r.Error.Message.toStdString() << " at " << r.Error.Offset;
    EXPECT_EQ(Write(*r.Value), QString::fromUtf16(GetParam().rewritten));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseTest,
    ::testing::Values(
        // What the writer makes reads back.
        ReadCase{u"{\"a\":100.,\"b\":1.5e+020,\"c\":\"x\\/y\\u0000\"}",
                 u"{\"a\":100.,\"b\":1.5e+020,\"c\":\"x\\/y\\u0000\"}"},
        ReadCase{u"{\"t\":\"line\nbreak\ttab\x01\"}", u"{\"t\":\"line\nbreak\ttab\x01\"}"},
        // Standard escapes and \u forms, including a surrogate pair.
        ReadCase{u"\"\\b\\f\\n\\r\\t\\\"\\\\\\u4e2D\\ud83d\\ude00\"", u"\"\b\f\n\r\t\\\"\\\\中😀\""},
        // Numbers: integers stay integers, a fraction or exponent makes a double.
        ReadCase{u"[0,-0,12,-5,1.,1.0,-1.25,2e3,2E-3,+7,.5,9223372036854775807]",
                 u"[0,0,12,-5,1.,1.,-1.25,2000.,0.002,7,0.5,9223372036854775807]"},
        ReadCase{u"[9223372036854775808]", u"[9.22337203685478e+018]"},
        ReadCase{u"[1e999,-1e999,1e-999]", u"[0.,0.,0.]"},
        // Members come out sorted; a repeated key keeps its last value.
        ReadCase{u"{\"z\":1,\"a\":2,\"z\":3}", u"{\"a\":2,\"z\":3}"},
        // Only the first value counts; what follows is ignored.
        ReadCase{u"{\"a\":1}garbage", u"{\"a\":1}"}, ReadCase{u"5}", u"5"},
        ReadCase{u"  [ 1 , 2 ]  ", u"[1,2]"}, ReadCase{u"true", u"true"}, ReadCase{u"null", u"null"},
        // Refusals.
        ReadCase{u"", nullptr}, ReadCase{u"   ", nullptr}, ReadCase{u"{", nullptr},
        ReadCase{u"{\"a\"}", nullptr}, ReadCase{u"{\"a\":}", nullptr}, ReadCase{u"{a:1}", nullptr},
        ReadCase{u"[1,]", nullptr}, ReadCase{u"[1 2]", nullptr}, ReadCase{u"\"open", nullptr},
        ReadCase{u"\"\\x\"", nullptr}, ReadCase{u"\"\\u12G4\"", nullptr}, ReadCase{u"tru", nullptr},
        ReadCase{u"-", nullptr}, ReadCase{u"1e", nullptr}, ReadCase{u".", nullptr}, ReadCase{u"}", nullptr}));

TEST(Parse, RefusesNestingBeyondTheLimitWithoutCrashing) {
  const QString deep = QString(kMaxDepth + 1, QLatin1Char('[')) + QString(kMaxDepth + 1, QLatin1Char(']'));
  EXPECT_FALSE(Parse(deep));
  const QString fine = QString(kMaxDepth, QLatin1Char('[')) + QString(kMaxDepth, QLatin1Char(']'));
  EXPECT_TRUE(Parse(fine));
  const QString hostile = QString(200000, QLatin1Char('{'));
  EXPECT_FALSE(Parse(hostile));
}

TEST(Parse, ManyRepeatedKeysKeepTheLastValue) {
  QString text = QStringLiteral("{");
  for (int i = 0; i < 5000; ++i) text += QStringLiteral("\"k%1\":%2,").arg(i % 100).arg(i);
  text += QStringLiteral("\"end\":0}");
  const TParseResult r = Parse(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.Value->AsObject().size(), 101u);
  EXPECT_EQ(r.Value->Find(u"k0")->AsInteger(), 4900);
  EXPECT_EQ(r.Value->Find(u"k99")->AsInteger(), 4999);
}

TEST(TrimBlanks, TrimsEveryControlCharacterAndSpace) {
  EXPECT_EQ(TrimBlanks(u"\x01\t {a} \r\n\x1f"), QStringLiteral("{a}"));
  EXPECT_TRUE(TrimBlanks(u" \t\n").isEmpty());
}

}  // namespace
