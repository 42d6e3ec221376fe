#include <gtest/gtest.h>

#include "platform/core/SystemText.h"

using namespace sketra;

namespace {

TEST(SystemText, WritesUtf8WithoutByteOrderMark) {
  EXPECT_EQ(EncodeSystemText(QStringLiteral("纸a")), QByteArray("\xE7\xBA\xB8"
                                                                "a"));
}

TEST(SystemText, ReadsUtf8AsUtf8AndAnythingElseAsGb18030) {
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {QByteArray("{\"a\":1}"), QStringLiteral("{\"a\":1}")},
      {QByteArray("\xE7\xBA\xB8"), QStringLiteral("纸")},
      {QByteArray("\xEF\xBB\xBF{}"), QStringLiteral("{}")},  // a byte-order mark is dropped
      // GB18030 bytes that happen to be valid UTF-8 read as UTF-8: the rule cannot tell them apart.
      {QByteArray("\xD6\xBD"), QStringLiteral("\u05BD")},
      {QByteArray("\xC1\xF2\xCB\xE1\xD6\xBD"), QStringLiteral("硫酸纸")},  // GB18030 / GBK
      {QByteArray("\x90\x30\x81\x30"), QStringLiteral("\U00010000")},      // four-byte GB18030
      {QByteArray(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSystemText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(SystemText, UndecodableBytesBecomeReplacementCharacters) {
  // 0xFF is neither UTF-8 nor the start of a GB18030 sequence.
  EXPECT_EQ(DecodeSystemText(QByteArray("a\xFF"
                                        "b")),
            QStringLiteral("a\uFFFDb"));
}

}  // namespace

namespace {

TEST(SystemText, Utf8CheckIsStrict) {
  struct Case {
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {QByteArray("plain"), true},
      {QByteArray("\xF0\x9F\x98\x80"), true},   // U+1F600
      {QByteArray("\xF4\x8F\xBF\xBF"), true},   // U+10FFFF
      {QByteArray("\xC0\x80"), false},          // overlong NUL
      {QByteArray("\xE0\x80\xAF"), false},      // overlong solidus
      {QByteArray("\xED\xA0\x80"), false},      // a surrogate
      {QByteArray("\xF4\x90\x80\x80"), false},  // above U+10FFFF
      {QByteArray("\xE7\xBA"), false},          // truncated
      {QByteArray("\x80"), false},              // lone continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

}  // namespace
