#include "host/SketraUtils.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTimeZone>
#include <cstdint>
#include <optional>

#include "ScopedEnv.h"

namespace {

QDateTime Wall(int y, int mo, int d, int h, int mi, int s, int ms = 0, Qt::TimeSpec timeSpec = Qt::UTC) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), timeSpec);
}

// ---------------------------------------------------------------------------------------------------
// Time stamps must read the same on every machine, so each conversion is repeated under several
// process time zones, including ones with daylight saving and with half-hour or +14 h offsets.

struct ZoneCase {
  const char* tz;                    // nullptr: TZ unset (the machine's own zone)
  std::optional<int> offsetJan2020;  // expected local offset on 2020-01-01, proving the zone took effect
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
  *os << (c.tz == nullptr ? "TZ unset" : c.tz);
}

class TimeStampZoneTest : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void SetUp() override {
    const ZoneCase& c = GetParam();
    tz_.emplace("TZ", c.tz == nullptr ? std::nullopt : std::optional<QByteArray>(c.tz));
    if (c.offsetJan2020) {
      ASSERT_EQ(Wall(2020, 1, 1, 8, 0, 0, 0, Qt::LocalTime).offsetFromUtc(), *c.offsetJan2020)
          << "process time zone was not switched";
    }
  }
  void TearDown() override { tz_.reset(); }

  std::optional<ScopedEnv> tz_;
};

INSTANTIATE_TEST_SUITE_P(Zones, TimeStampZoneTest,
                         ::testing::Values(ZoneCase{nullptr, std::nullopt}, ZoneCase{"UTC", 0},
                                           ZoneCase{"America/New_York", -5 * 3600},
                                           ZoneCase{"Asia/Shanghai", 8 * 3600},
                                           ZoneCase{"Australia/Lord_Howe", 11 * 3600},
                                           ZoneCase{"Pacific/Kiritimati", 14 * 3600}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                           std::string name = info.param.tz == nullptr ? "Unset" : info.param.tz;
                           for (char& ch : name) {
                             if (ch == '/') ch = '_';
                           }
                           return name;
                         });

TEST_P(TimeStampZoneTest, WallClockExampleIgnoresAttachedZone) {
  // The same wall clock gives the same stamp whatever zone the QDateTime carries.
  const QDate date(2020, 1, 1);
  const QTime time(8, 0);
  const QDateTime clocks[] = {
      QDateTime(date, time, Qt::LocalTime),
      QDateTime(date, time, Qt::UTC),
      QDateTime(date, time, Qt::OffsetFromUTC, 3600),
      QDateTime(date, time, Qt::OffsetFromUTC, -11 * 3600),
      QDateTime(date, time, QTimeZone("America/New_York")),
      QDateTime(date, time, QTimeZone("Asia/Shanghai")),
  };
  for (const QDateTime& clock : clocks) {
    EXPECT_EQ(LocalClockToTimeStamp(clock), 1577836800) << clock.toString(Qt::ISODateWithMs).toStdString();
  }
}

TEST_P(TimeStampZoneTest, StampToText) {
  const struct {
    qint32 stamp;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 08:00:00"},
      {-28800, "1970-01-01 00:00:00"},
      {-1, "1970-01-01 07:59:59"},
      {1577836800, "2020-01-01 08:00:00"},
      // 02:30 on this day does not exist on a New York clock; it must still come out unshifted.
      {1583605800, "2020-03-08 02:30:00"},
      {INT32_MAX, "2038-01-19 11:14:07"},
      {INT32_MIN, "1901-12-14 04:45:52"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeStampToStr(c.stamp), QString::fromUtf8(c.text)) << c.stamp;
  }
}

TEST_P(TimeStampZoneTest, DateTimeRoundTripsAndCarriesNoZone) {
  for (const qint32 stamp :
       {INT32_MIN, INT32_MIN + 28800, -28801, -1, 0, 1, 1583605800, 1577836800, INT32_MAX - 1, INT32_MAX}) {
    const QDateTime dateTime = TimeStampToDateTime(stamp);
    ASSERT_TRUE(dateTime.isValid()) << stamp;
    EXPECT_EQ(dateTime.timeSpec(), Qt::UTC) << stamp;
    EXPECT_EQ(LocalClockToTimeStamp(dateTime), stamp);
  }
  EXPECT_EQ(TimeStampToDateTime(1583605800).date(), QDate(2020, 3, 8));
  EXPECT_EQ(TimeStampToDateTime(1583605800).time(), QTime(2, 30));
}

TEST_P(TimeStampZoneTest, CurrentStampReadsTheLocalClock) {
  // Bracketed between two readings of the local clock, so it never depends on how fast the test runs.
  const qint32 before = LocalClockToTimeStamp(QDateTime::currentDateTime());
  const qint32 now = GetCurrentTimeStamp();
  const qint32 after = LocalClockToTimeStamp(QDateTime::currentDateTime());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);

  // The stamp is "UTC + local offset - 8 h": in Shanghai it equals plain Unix time.
  const QDateTime utcBefore = QDateTime::currentDateTimeUtc();
  const qint32 current = GetCurrentTimeStamp();
  const QDateTime utcAfter = QDateTime::currentDateTimeUtc();
  const qint64 offset = QDateTime::currentDateTime().offsetFromUtc() - 28800;
  EXPECT_GE(current, utcBefore.toSecsSinceEpoch() + offset);
  EXPECT_LE(current, utcAfter.toSecsSinceEpoch() + offset + 1);  // +1: the stamp rounds, Unix time truncates
}

struct RoundingCase {
  QDateTime clock;
  qint32 stamp;
};

TEST(TimeStampTest, MillisecondsRoundToNearestSecondHalfUp) {
  const RoundingCase cases[] = {
      {Wall(2020, 1, 1, 8, 0, 0, 0), 1577836800},
      {Wall(2020, 1, 1, 8, 0, 0, 499), 1577836800},
      {Wall(2020, 1, 1, 8, 0, 0, 500), 1577836801},
      {Wall(2020, 1, 1, 8, 0, 0, 999), 1577836801},
      // Rounding up across midnight into the next day.
      {Wall(2019, 12, 31, 23, 59, 59, 500), 1577808000},
      {Wall(1970, 1, 1, 7, 59, 59, 500), 0},
      {Wall(1970, 1, 1, 7, 59, 59, 499), -1},
      // Before 1970 the count is negative; half a second must still round towards the later second.
      {Wall(1969, 12, 31, 23, 59, 59, 500), -28800},
      {Wall(1969, 12, 31, 23, 59, 59, 499), -28801},
      {Wall(1960, 6, 15, 12, 0, 0, 500), -301262399},
      {Wall(1960, 6, 15, 12, 0, 0, 499), -301262400},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(LocalClockToTimeStamp(c.clock), c.stamp) << c.clock.toString(Qt::ISODateWithMs).toStdString();
  }
}

TEST(TimeStampTest, InvalidClockGivesZero) {
  EXPECT_EQ(LocalClockToTimeStamp(QDateTime()), 0);
}

// ---------------------------------------------------------------------------------------------------
// Shorten-to-width. Widths are taken from the font's own measurements of prefixes, so the cases hold for
// any glyph sizes; only the boundaries between "fits" and "too wide" matter.

struct ShortenCase {
  const char* name;
  const char* text;
  const char* widthOf;  // the width is the advance of this prefix...
  qreal delta;          // ...plus this
  const char* expected;
};

void PrintTo(const ShortenCase& c, std::ostream* os) {
  *os << c.name;
}

class ShortenTextTest : public ::testing::TestWithParam<ShortenCase> {
 protected:
  static QFont CjkFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(16);
    return font;
  }
};

TEST_P(ShortenTextTest, Table) {
  const ShortenCase& c = GetParam();
  const QFont font = CjkFont();
  ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC")) << "font not installed";
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QString::fromUtf8(c.widthOf)) + c.delta;
  const QString text = QString::fromUtf8(c.text);

  EXPECT_EQ(ShortenTextToWidth(metrics, text, width), QString::fromUtf8(c.expected)) << "width " << width;
  EXPECT_EQ(ShortenTextToWidth(font, text, width), QString::fromUtf8(c.expected)) << "width " << width;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortenTextTest,
    ::testing::Values(ShortenCase{"Empty", "", "", 0, ""}, ShortenCase{"EmptyNegativeWidth", "", "", -10, ""},
                      ShortenCase{"OneCharZeroWidth", "W", "", 0, "W"},
                      ShortenCase{"OneCharNegativeWidth", "W", "", -10, "W"},
                      ShortenCase{"FitsWithRoom", "abc", "abc", 10, "abc"},
                      ShortenCase{"FitsExactly", "abc", "abc", 0, "abc"},
                      // Only the last character makes it too wide: nothing is left to cut, so it stays whole.
                      ShortenCase{"LastCharOvershoots", "abc", "ab", 0, "abc"},
                      // A prefix exactly as wide as the limit is not "wider", so one more character is taken.
                      ShortenCase{"PrefixAtLimitTakesOneMore", "abcdef", "abc", 0, "abcd..."},
                      ShortenCase{"PrefixOverLimitCuts", "abcdef", "abc", -0.01, "abc..."},
                      ShortenCase{"ZeroWidthKeepsFirstChar", "abcdef", "", 0, "a..."},
                      ShortenCase{"NegativeWidthKeepsFirstChar", "abcdef", "", -10, "a..."},
                      ShortenCase{"Cjk", "中文字体测试", "中文", 0, "中文字..."},
                      ShortenCase{"CjkCutEarly", "中文字体测试", "中文", -0.01, "中文..."},
                      ShortenCase{"CjkLastChar", "中文字体测试", "中文字体测", 0, "中文字体测试"},
                      ShortenCase{"CjkMixedWithLatin", "Sketra 草图编辑器", "Sketra 草", 0, "Sketra 草图..."},
                      // A surrogate pair is one character: never split, and never counted as two.
                      ShortenCase{"EmojiAlone", "😀", "", 0, "😀"},
                      ShortenCase{"EmojiCut", "😀😀😀", "", 0, "😀..."},
                      ShortenCase{"EmojiTakenWhole", "a😀b", "a", 0, "a😀..."},
                      ShortenCase{"EmojiLast", "ab😀", "ab", 0, "ab😀"}),
    [](const ::testing::TestParamInfo<ShortenCase>& info) { return std::string(info.param.name); });

TEST(ShortenTextToWidthTest, LoneSurrogateIsStillOneCharacter) {
  // Broken UTF-16 from outside must not make the loop stall or read past the end.
  const QFont font(QStringLiteral("Noto Sans CJK SC"));
  const QString text = QString(QChar(0xD83D)) + QStringLiteral("ab");
  EXPECT_EQ(ShortenTextToWidth(font, text, 1e6), text);
  EXPECT_EQ(ShortenTextToWidth(font, QString(QChar(0xD83D)), 0), QString(QChar(0xD83D)));
  const QString trailingHigh = QStringLiteral("ab") + QChar(0xD83D);
  EXPECT_EQ(ShortenTextToWidth(font, trailingHigh, 1e6), trailingHigh);
}

}  // namespace
