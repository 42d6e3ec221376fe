#include "cloud/TCloudLimits.h"

#include <QStringList>

TCloudLimits TCloudLimits::FromEnvironment() {
  return FromText(qEnvironmentVariable("SKETRA_TEST_CLOUD_LIMITS"));
}

TCloudLimits TCloudLimits::FromText(const QString& AText) {
  TCloudLimits limits;
  for (const QString& pair : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed();
    bool ok = false;
    const qint64 value = pair.section(QLatin1Char('='), 1).trimmed().toLongLong(&ok);
    if (!ok || value <= 0) continue;
    const int ms = static_cast<int>(qMin<qint64>(value, 24LL * 3600 * 1000));
    if (name == QLatin1String("ConnectMs"))
      limits.ConnectMs = ms;
    else if (name == QLatin1String("StallMs"))
      limits.StallMs = ms;
    else if (name == QLatin1String("RecordDeadlineMs"))
      limits.RecordDeadlineMs = ms;
    else if (name == QLatin1String("TransferDeadlineMs"))
      limits.TransferDeadlineMs = ms;
    else if (name == QLatin1String("TransferBytesPerSecond"))
      limits.TransferBytesPerSecond = value;
    else if (name == QLatin1String("MaxRecordBytes"))
      limits.MaxRecordBytes = value;
    else if (name == QLatin1String("MaxBaseFileBytes"))
      limits.MaxBaseFileBytes = value;
    else if (name == QLatin1String("MaxArchiveBytes"))
      limits.MaxArchiveBytes = value;
  }
  return limits;
}
