#ifndef SKETRA_HOST_SKETRAUTILS_H_
#define SKETRA_HOST_SKETRAUTILS_H_

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QtGlobal>

// Time stamps are signed 32-bit seconds since 1970-01-01 00:00:00. They are tied to the local clock by a
// fixed offset of 8 hours, never by the machine's time zone, so every installation reads and writes the
// same values.
inline constexpr qint64 kTimeStampClockOffsetSecs = 8 * 3600;

// Seconds since 1970-01-01 00:00:00 of the wall-clock fields of `localClock` (its zone is ignored),
// rounded to the nearest second (half a second rounds up), minus the fixed offset. Values outside the
// 32-bit range wrap. An invalid date gives 0.
qint32 LocalClockToTimeStamp(const QDateTime& localClock);

// LocalClockToTimeStamp(QDateTime::currentDateTime()).
qint32 GetCurrentTimeStamp();

// The wall-clock date and time of `timeStamp`, i.e. 1970-01-01 00:00:00 + timeStamp + 8 h, in Qt::UTC so
// that no zone or daylight-saving shift is ever applied to it.
QDateTime TimeStampToDateTime(qint32 timeStamp);

// TimeStampToDateTime(timeStamp) as "yyyy-MM-dd HH:mm:ss"; 0 gives "1970-01-01 08:00:00".
QString TimeStampToStr(qint32 timeStamp);

// Shortens `text` for a label of `width` pixels: characters are taken in order and, as soon as the part
// taken so far is already wider than `width`, "..." is appended instead of the rest. The part taken so
// far may therefore overshoot by one character (plus the dots); a text that only becomes too wide with
// its last character is kept whole. The first character is always kept, and a surrogate pair counts as
// one character, never split.
QString ShortenTextToWidth(const QFontMetricsF& metrics, const QString& text, qreal width);
QString ShortenTextToWidth(const QFont& font, const QString& text, qreal width);

#endif  // SKETRA_HOST_SKETRAUTILS_H_
