#include <gtest/gtest.h>

#include "TestRecords.h"
#include "persistence/ObjectMapper.h"
#include "persistence/TClassRegistry.h"

namespace {

class ObjectReader : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestRecords(); }

  static std::unique_ptr<TTestRecord> Read(const QString& text) {
    auto r = std::make_unique<TTestRecord>();
    EXPECT_TRUE(r->AssignFromJson(text)) << text.toStdString();
    return r;
  }
};

TEST_F(ObjectReader, EmptyObjectResetsScalarsEmptiesListsAndKeepsObjectsAndArrays) {
  TTestRecord r;
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral(
      "{\"count\":5,\"big\":6,\"flag\":true,\"colour\":1,\"ratio\":2,\"scale\":3,\"name\":\"n\","
      "\"point\":\"{\\\"x\\\":7}\",\"path\":\"{\\\"collearray\\\":[{\\\"x\\\":1}]}\",\"ints\":[1]}")));
  TTestPoint* point = r.Point();
  TTestPointList* path = r.Path();
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(path->Count(), 1);

  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("{}")));
  EXPECT_EQ(r.Count(), 0);
  EXPECT_EQ(r.Big(), 0);
  EXPECT_FALSE(r.Flag());
  EXPECT_EQ(r.Colour(), TC_Red);
  EXPECT_EQ(r.Ratio(), 0.0f);
  EXPECT_EQ(r.Scale(), 0.0);
  EXPECT_EQ(r.Name(), QString());
  // Object properties keep their objects, untouched; dynamic arrays keep their values.
  EXPECT_EQ(r.Point(), point);
  EXPECT_EQ(point->X(), 7);
  EXPECT_EQ(r.Path(), path);
  EXPECT_EQ(path->Count(), 1);
  EXPECT_EQ(r.Ints(), QList<qint32>({1}));
}

TEST_F(ObjectReader, NonObjectValueCountsAsObjectWithoutKeys) {
  TTestRecord r;
  r.SetCount(3);
  r.SetName(QStringLiteral("x"));
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("[1,2]}")));
  EXPECT_EQ(r.Count(), 0);
  EXPECT_EQ(r.Name(), QString());
}

TEST_F(ObjectReader, EmptyObjectTextGivesTheHolderANewEmptyObject) {
  TTestHolder holder;
  ASSERT_TRUE(holder.AssignFromJson(QStringLiteral("{\"inner\":\"{}\"}")));
  // The declared class is not registered, so the reader refuses the nested text and keeps nothing.
  EXPECT_EQ(holder.Inner, nullptr);

  TTestRecord r;
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("{\"point\":\"{}\"}")));
  ASSERT_NE(r.Point(), nullptr);
  EXPECT_EQ(r.Point()->X(), 0);
}

TEST_F(ObjectReader, ObjectPropertyRefusedKeepsWhatItHeld) {
  TTestRecord r;
  r.SetPoint(new TTestPoint(1, 2));
  TTestPoint* held = r.Point();
  for (const char* text :
       {"{\"point\":\"\"}", "{\"point\":5}", "{\"point\":\"not json\"}", "{\"point\":null}"}) {
    ASSERT_TRUE(r.AssignFromJson(QString::fromUtf8(text)));
    EXPECT_EQ(r.Point(), held) << text;
    EXPECT_EQ(held->X(), 1) << text;
  }
  // A nested object given as an object instead of a string is taken too, into the same object.
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("{\"point\":{\"x\":9}}")));
  EXPECT_EQ(r.Point(), held);
  EXPECT_EQ(held->X(), 9);
  EXPECT_EQ(held->Y(), 0);
}

struct ConversionCase {
  const char* json;
  qint32 count;
  bool flag;
  double scale;
  const char* name;
};

class ValueConversion : public ObjectReader, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ValueConversion, ConvertsAsTheKindSays) {
  const ConversionCase& c = GetParam();
  auto r = Read(QString::fromUtf8(c.json));
  EXPECT_EQ(r->Count(), c.count);
  EXPECT_EQ(r->Flag(), c.flag);
  EXPECT_EQ(r->Scale(), c.scale);
  EXPECT_EQ(r->Name(), QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    ::testing::Values(
        // Fractions round to the nearest integer, halves to the even neighbour.
        ConversionCase{"{\"count\":2.5,\"scale\":2,\"name\":1.5}", 2, false, 2, "1.5"},
        ConversionCase{"{\"count\":3.5,\"scale\":true,\"name\":100.0}", 4, false, 1, "100."},
        ConversionCase{"{\"count\":-2.5,\"scale\":false,\"name\":7}", -2, false, 0, "7"},
        ConversionCase{"{\"count\":2.51,\"name\":true}", 3, false, 0, "true"},
        // Booleans and decimal strings convert; other strings give 0.
        ConversionCase{"{\"count\":true,\"flag\":1,\"scale\":\"2.5\"}", 1, true, 2.5, ""},
        ConversionCase{"{\"count\":\"-42\",\"flag\":\"true\",\"scale\":\"1e3\"}", -42, true, 1000, ""},
        ConversionCase{"{\"count\":\"4x\",\"flag\":\"yes\",\"scale\":\"2,5\"}", 0, false, 0, ""},
        ConversionCase{"{\"count\":\" 7\",\"flag\":0.0,\"scale\":\"\"}", 0, false, 0, ""},
        // Too small to tell from zero is zero, bare or in a string.
        ConversionCase{"{\"scale\":1e-400}", 0, false, 0, ""},
        ConversionCase{"{\"scale\":\"-1e-400\",\"flag\":\"99999999999999999999\"}", 0, false, 0, ""},
        ConversionCase{"{\"count\":null,\"flag\":null,\"scale\":null,\"name\":null}", 0, false, 0, ""},
        // A string property takes the JSON text of objects and arrays.
        ConversionCase{"{\"name\":{\"b\":1,\"a\":[true]}}", 0, false, 0, "{\"a\":[true],\"b\":1}"},
        ConversionCase{"{\"count\":2147483647,\"name\":\"line\nbreak\"}", 2147483647, false, 0,
                       "line\nbreak"},
        ConversionCase{"{\"count\":-2147483648}", -2147483647 - 1, false, 0, ""}));

TEST_F(ObjectReader, EnumerationOutsideItsMembersReadsAsFirstMember) {
  for (const char* text : {"{\"colour\":3}", "{\"colour\":-1}", "{\"colour\":\"99\"}", "{\"colour\":1e9}"}) {
    TTestRecord r;
    r.SetColour(TC_Green);
    ASSERT_TRUE(r.AssignFromJson(QString::fromUtf8(text)));
    EXPECT_EQ(r.Colour(), TC_Red) << text;
  }
  EXPECT_EQ(Read(QStringLiteral("{\"colour\":2}"))->Colour(), TC_Blue);
}

TEST_F(ObjectReader, DynamicArraysAreReplacedOnlyByArrays) {
  TTestRecord r;
  r.SetInts({9});
  r.SetNames({QStringLiteral("keep")});
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("{\"ints\":5,\"names\":\"x\",\"doubles\":[1,\"2.5\",true]}")));
  EXPECT_EQ(r.Ints(), QList<qint32>({9}));
  EXPECT_EQ(r.Names(), QStringList({QStringLiteral("keep")}));
  EXPECT_EQ(r.Doubles(), QList<double>({1, 2.5, 1}));
  ASSERT_TRUE(r.AssignFromJson(QStringLiteral("{\"ints\":[],\"names\":[1,\"a\",null],\"bytes\":[0,255]}")));
  EXPECT_TRUE(r.Ints().isEmpty());
  EXPECT_EQ(r.Names(), QStringList({QStringLiteral("1"), QStringLiteral("a"), QString()}));
  EXPECT_EQ(r.Bytes(), QList<quint8>({0, 255}));
}

TEST_F(ObjectReader, ObjectArraySkipsElementsThatAreNotObjects) {
  auto r = Read(QStringLiteral("{\"points\":[{\"x\":1},2,null,\"{}\",{\"y\":3}]}"));
  ASSERT_EQ(r->Points.size(), 2u);
  EXPECT_EQ(r->Points[0]->X(), 1);
  EXPECT_EQ(r->Points[1]->Y(), 3);
}

TEST_F(ObjectReader, WhiteSpaceOnOneSideOnlyIsAccepted) {
  EXPECT_EQ(Read(QStringLiteral("  \n{\"count\":1}"))->Count(), 1);
  EXPECT_EQ(Read(QStringLiteral("{\"count\":2}\r\n "))->Count(), 2);
  EXPECT_EQ(Read(QStringLiteral("{\"count\":3} trailing"))->Count(), 3);
}

struct RefusalCase {
  const char* className;
  const char* text;
  TJsonReadStatus status;
};

class Refusal : public ObjectReader, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ReturnsFalseAndChangesNothing) {
  const RefusalCase& c = GetParam();
  TTestRecord r;
  r.SetCount(41);
  r.SetName(QStringLiteral("kept"));
  r.SetPoint(new TTestPoint(1, 1));
  const QString before = r.JsonString();
  const TJsonReadResult result =
      ReadJsonToObject(QString::fromUtf8(c.className), QString::fromUtf8(c.text), r);
  EXPECT_EQ(result.Status, c.status);
  EXPECT_FALSE(result.Reason.isEmpty());
  EXPECT_EQ(r.JsonString(), before);

  std::unique_ptr<TBaseObject> made;
  EXPECT_FALSE(JsonToObject(QString::fromUtf8(c.className), QString::fromUtf8(c.text), made));
  EXPECT_EQ(made, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(RefusalCase{"", "{}", TJsonReadStatus::EmptyInput},
                      RefusalCase{" \t", "{}", TJsonReadStatus::EmptyInput},
                      RefusalCase{"TTestRecord", "", TJsonReadStatus::EmptyInput},
                      RefusalCase{"TTestRecord", " \n ", TJsonReadStatus::EmptyInput},
                      RefusalCase{"TTestRecord", " {\"count\":1} ", TJsonReadStatus::NotBraced},
                      RefusalCase{"TTestRecord", "[1]", TJsonReadStatus::NotBraced},
                      RefusalCase{"TTestRecord", "{\"count\":", TJsonReadStatus::ParseError},
                      RefusalCase{"TTestRecord", "{count:1}", TJsonReadStatus::ParseError},
                      RefusalCase{"TNoSuchClass", "{}", TJsonReadStatus::UnknownClass},
                      RefusalCase{"TTestUnregistered", "{\"value\":1}", TJsonReadStatus::UnknownClass}));

struct ErrorCase {
  const char* text;
};

class FillError : public ObjectReader, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FillError, RaisesJsonToObjectErrorAndFreesWhatItMade) {
  const QString text = QString::fromUtf8(GetParam().text);
  std::unique_ptr<TBaseObject> made;
  try {
    JsonToObject(QStringLiteral("TTestRecord"), text, made);
    FAIL() << "no error for " << GetParam().text;
  } catch (const EJsonToObjectError& e) {
    EXPECT_STREQ(e.what(), "JsonToObject Error");
    EXPECT_FALSE(e.Detail().isEmpty());
  }
  EXPECT_EQ(made, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillError,
    ::testing::Values(
        ErrorCase{"{\"count\":2147483648}"}, ErrorCase{"{\"count\":-2147483649}"},
        ErrorCase{"{\"count\":\"2147483648\"}"}, ErrorCase{"{\"count\":2147483647.5}"},
        ErrorCase{"{\"count\":[1]}"}, ErrorCase{"{\"flag\":{}}"}, ErrorCase{"{\"big\":1e19}"},
        ErrorCase{"{\"big\":1e999}"}, ErrorCase{"{\"scale\":[]}"}, ErrorCase{"{\"ratio\":1e39}"},
        ErrorCase{"{\"ints\":[2147483648]}"}, ErrorCase{"{\"bytes\":[256]}"}, ErrorCase{"{\"bytes\":[-1]}"},
        ErrorCase{"{\"longs\":[[]]}"},
        // Out of range is refused whatever the size, beyond the double range too, and
        // whether the number stands bare or in a string.
        ErrorCase{"{\"ratio\":1e308}"}, ErrorCase{"{\"ratio\":1e309}"}, ErrorCase{"{\"ratio\":-1e309}"},
        ErrorCase{"{\"scale\":1e309}"}, ErrorCase{"{\"scale\":-1e999}"}, ErrorCase{"{\"doubles\":[1,1e309]}"},
        ErrorCase{"{\"ratio\":\"1e39\"}"}, ErrorCase{"{\"ratio\":\"1e309\"}"},
        ErrorCase{"{\"scale\":\"-1e309\"}"}, ErrorCase{"{\"scale\":\"inf\"}"},
        ErrorCase{"{\"scale\":\"-Infinity\"}"}, ErrorCase{"{\"ratio\":\"nan\"}"},
        ErrorCase{"{\"doubles\":[\"NaN\"]}"}, ErrorCase{"{\"count\":1e309}"},
        ErrorCase{"{\"count\":\"99999999999999999999\"}"}, ErrorCase{"{\"big\":\"-99999999999999999999\"}"},
        ErrorCase{"{\"big\":99999999999999999999}"},
        // An error inside a nested read surfaces the same way.
        ErrorCase{"{\"point\":\"{\\\"x\\\":[]}\"}"},
        ErrorCase{"{\"path\":\"{\\\"collearray\\\":[{\\\"y\\\":{}}]}\"}"}));

// Every integer kind narrower than 64 bits, at the ends of its range and one past them: inside, the
// value is read as it stands and written back the same; outside, the read fails as a whole instead
// of wrapping to a value from the other end.
struct RangeCase {
  const char* Key;
  qint64 Min, Max;
};

class IntegerRange : public ObjectReader, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(IntegerRange, InsideIsKeptAndJustOutsideIsRefused) {
  const RangeCase& c = GetParam();
  const QString key = QString::fromLatin1(c.Key);
  struct TValue {
    qint64 Value;
    bool Fits;
  };
  for (const TValue& v : {TValue{c.Min - 1, false}, TValue{c.Min, true}, TValue{c.Min + 1, true},
                          TValue{c.Max - 1, true}, TValue{c.Max, true}, TValue{c.Max + 1, false}}) {
    // A bare number and the same number in a string.
    for (const QString& text :
         {QString::number(v.Value), QLatin1Char('"') + QString::number(v.Value) + QLatin1Char('"')}) {
      const QString json = QStringLiteral("{\"%1\":%2}").arg(key, text);
      SCOPED_TRACE(json.toStdString());
      std::unique_ptr<TBaseObject> made;
      if (!v.Fits) {
        EXPECT_THROW(JsonToObject(QStringLiteral("TTestNarrow"), json, made), EJsonToObjectError);
        EXPECT_EQ(made, nullptr);
        continue;
      }
      ASSERT_TRUE(JsonToObject(QStringLiteral("TTestNarrow"), json, made));
      const QString written = made->JsonString();
      EXPECT_TRUE(written.contains(QStringLiteral("\"%1\":%2").arg(key, QString::number(v.Value))))
          << written.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IntegerRange,
                         ::testing::Values(RangeCase{"u32", 0, 4294967295LL},
                                           RangeCase{"s32", -2147483648LL, 2147483647LL},
                                           RangeCase{"u16", 0, 65535}, RangeCase{"s16", -32768, 32767},
                                           RangeCase{"u8", 0, 255}, RangeCase{"s8", -128, 127}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return std::string(info.param.Key);
                         });

TEST_F(ObjectReader, FillErrorLeavesTheCallersObjectPartlyFilled) {
  TTestRecord r;
  r.SetName(QStringLiteral("old"));
  // In table order "big" is read, then "scale" fails, so "name" is never reached.
  EXPECT_THROW(r.AssignFromJson(QStringLiteral("{\"big\":5,\"scale\":[],\"name\":\"new\"}")),
               EJsonToObjectError);
  EXPECT_EQ(r.Big(), 5);
  EXPECT_EQ(r.Name(), QStringLiteral("old"));
}

TEST_F(ObjectReader, ReadsIntoTheObjectsOwnClassNotTheNamedOne) {
  TTestOther other;
  ASSERT_TRUE(
      JsonToObject(QStringLiteral("TTestRecord"), QStringLiteral("{\"label\":\"l\",\"count\":2}"), other));
  EXPECT_EQ(other.Label(), QStringLiteral("l"));
  EXPECT_EQ(other.Count(), 2);
}

TEST_F(ObjectReader, CopyFromTakesSharedKeysAndResetsTheRest) {
  TTestRecord src;
  src.SetCount(7);
  src.SetName(QStringLiteral("shared"));
  src.SetFlag(true);
  TTestOther dst;
  dst.SetLabel(QStringLiteral("reset me"));
  ASSERT_TRUE(dst.CopyFrom(&src));
  EXPECT_EQ(dst.Count(), 7);
  EXPECT_EQ(dst.Name(), QStringLiteral("shared"));
  EXPECT_EQ(dst.Label(), QString());
  EXPECT_FALSE(dst.CopyFrom(nullptr));

  // The check uses the source's class: an unregistered source is refused.
  TTestUnregistered unregistered;
  dst.SetCount(3);
  EXPECT_FALSE(dst.CopyFrom(&unregistered));
  EXPECT_EQ(dst.Count(), 3);
}

TEST_F(ObjectReader, FreeObjectPropertiesEmptiesObjectProperties) {
  TTestRecord r;
  r.SetPoint(new TTestPoint(1, 2));
  r.SetPath(new TTestPointList());
  r.FreeObjectProperties();
  EXPECT_EQ(r.Point(), nullptr);
  EXPECT_EQ(r.Path(), nullptr);
}

TEST_F(ObjectReader, ReaderMakesAnObjectOfTheNamedClass) {
  std::unique_ptr<TBaseObject> made;
  ASSERT_TRUE(JsonToObject(QStringLiteral("TTestDerived"), QStringLiteral("{\"name\":\"a\"}"), made));
  auto* derived = dynamic_cast<TTestDerived*>(made.get());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->Name(), QStringLiteral("A"));
  EXPECT_NE(JsonToNewObject<TTestPoint>(QStringLiteral("{\"x\":1}")), nullptr);
  EXPECT_EQ(JsonToNewObject<TTestPoint>(QStringLiteral("x")), nullptr);
}

}  // namespace
