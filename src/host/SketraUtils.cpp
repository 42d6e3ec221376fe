#include "host/SketraUtils.h"

#include <QDate>
#include <QTime>

namespace {

const QDate& UnixEpochDate() {
  static const QDate kEpoch(1970, 1, 1);
  return kEpoch;
}

}  // namespace

qint32 LocalClockToTimeStamp(const QDateTime& localClock) {
  // date() and time() are the wall-clock fields whatever the QDateTime's zone, which is exactly what
  // the fixed-offset convention wants; converting through toSecsSinceEpoch() would apply the zone.
  const QDate date = localClock.date();
  if (!date.isValid()) return 0;
  const qint64 days = date.toJulianDay() - UnixEpochDate().toJulianDay();
  // The millisecond field is never negative, so rounding it on its own rounds half up even before 1970.
  const qint64 secsOfDay = (static_cast<qint64>(localClock.time().msecsSinceStartOfDay()) + 500) / 1000;
  const qint64 stamp = days * 86400 + secsOfDay - kTimeStampClockOffsetSecs;
  return static_cast<qint32>(stamp);
}

qint32 GetCurrentTimeStamp() {
  return LocalClockToTimeStamp(QDateTime::currentDateTime());
}

QDateTime TimeStampToDateTime(qint32 timeStamp) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(timeStamp) + kTimeStampClockOffsetSecs, Qt::UTC);
}

QString TimeStampToStr(qint32 timeStamp) {
  return TimeStampToDateTime(timeStamp).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ShortenTextToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
  QString result;
  result.reserve(text.size() + 3);
  for (qsizetype i = 0; i < text.size();) {
    // The first character is always kept; this also keeps a negative width from returning bare dots.
    if (!result.isEmpty() && metrics.horizontalAdvance(result) > width) {
      result += QStringLiteral("...");
      return result;
    }
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    result += QStringView(text).mid(i, length);
    i += length;
  }
  return result;
}

QString ShortenTextToWidth(const QFont& font, const QString& text, qreal width) {
  return ShortenTextToWidth(QFontMetricsF(font), text, width);
}
