#include "cloud/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>

std::optional<QString> TryFileMD5(const QString& AFileName) {
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Md5);
  char buffer[8192];
  for (;;) {
    const qint64 n = file.read(buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    hash.addData(QByteArrayView(buffer, n));
  }
  return QString::fromLatin1(hash.result().toHex());
}

QString GetFileMD5(const QString& AFileName) {
  return TryFileMD5(AFileName).value_or(QString());
}
