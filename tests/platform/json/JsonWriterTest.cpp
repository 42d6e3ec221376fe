#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"

using namespace sketra::json;

namespace {

struct DoubleCase {
  double value;
  const char* text;
};

class FormatDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(FormatDoubleTest, WritesFifteenDigitsWithTheDialectsMarks) {
  EXPECT_EQ(FormatDouble(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatDoubleTest,
    ::testing::Values(DoubleCase{100.0, "100."}, DoubleCase{0.0, "0."}, DoubleCase{-0.0, "-0."},
                      DoubleCase{1.5, "1.5"}, DoubleCase{-2.25, "-2.25"}, DoubleCase{0.1, "0.1"},
                      DoubleCase{1.0 / 3.0, "0.333333333333333"}, DoubleCase{2.0 / 3.0, "0.666666666666667"},
                      DoubleCase{1.5e20, "1.5e+020"}, DoubleCase{1e20, "1e+020"},
                      DoubleCase{123456789012345.0, "123456789012345."},
                      DoubleCase{1234567890123456.0, "1.23456789012346e+015"}, DoubleCase{1e15, "1e+015"},
                      DoubleCase{999999999999999.0, "999999999999999."}, DoubleCase{0.0001, "0.0001"},
                      DoubleCase{0.00001, "1e-005"}, DoubleCase{0.000123, "0.000123"},
                      DoubleCase{1.25e-7, "1.25e-007"}, DoubleCase{1e300, "1e+300"},
                      DoubleCase{-1.7976931348623157e308, "-1.79769313486232e+308"},
                      DoubleCase{5e-324, "4.94065645841247e-324"},
                      // Single-precision values are widened before writing.
                      DoubleCase{static_cast<double>(0.1f), "0.100000001490116"},
                      // Nothing the reader could not take back.
                      DoubleCase{std::numeric_limits<double>::quiet_NaN(), "0."},
                      DoubleCase{std::numeric_limits<double>::infinity(), "0."}));

TEST(FormatDouble, IgnoresTheCLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(FormatDouble(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(FormatDouble(1234.0), QStringLiteral("1234."));
  const auto parsed = Parse(u"[2.5, 1e+020]");
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.Value->AsArray()[0].AsDouble(), 2.5);
  EXPECT_EQ(parsed.Value->AsArray()[1].AsDouble(), 1e20);
}

TEST(WriteString, EscapesOnlyQuoteBackslashSolidusAndNul) {
  const QString text = QStringLiteral("a\"b\\c/d") + QChar(0) + QStringLiteral("e\n\t\r\x01 中文 😀");
  EXPECT_EQ(Write(TJsonValue::String(text)), QStringLiteral("\"a\\\"b\\\\c\\/d\\u0000e\n\t\r\x01 中文 😀\""));
}

TEST(WriteValue, IsCompactWithMembersSortedByUtf16CodeUnit) {
  TJsonObject members;
  members.emplace_back(QStringLiteral("b"), TJsonValue::Integer(-7));
  members.emplace_back(QStringLiteral("B"), TJsonValue::Boolean(true));
  // U+FF21 sorts after the surrogate pair of U+1F600 by code point, before it by UTF-16 code unit.
  members.emplace_back(QStringLiteral("\U0001F600"), TJsonValue::Null());
  members.emplace_back(QStringLiteral("\uFF21"), TJsonValue::Double(2));
  members.emplace_back(QStringLiteral("a"), TJsonValue::Array({TJsonValue::Object(), TJsonValue::Array(),
                                                               TJsonValue::String(QString())}));
  EXPECT_EQ(Write(TJsonValue::Object(members)),
            QStringLiteral("{\"B\":true,\"a\":[{},[],\"\"],\"b\":-7,\"\U0001F600\":null,\"\uFF21\":2.}"));
}

TEST(WriteValue, IntegersArePlainDecimal) {
  EXPECT_EQ(Write(TJsonValue::Integer(std::numeric_limits<qint64>::min())),
            QStringLiteral("-9223372036854775808"));
  EXPECT_EQ(Write(TJsonValue::Integer(100)), QStringLiteral("100"));
}

}  // namespace
