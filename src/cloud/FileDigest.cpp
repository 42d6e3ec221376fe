#include "cloud/FileDigest.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>

#include "platform/core/SafeFile.h"

std::optional<QString> TryFileMD5(const QString& AFileName) {
  // Only a plain file has a digest: a FIFO in its place would be waited on for ever.
  const int fd = sketra::OpenRegularFileForRead(AFileName);
  if (fd < 0) return std::nullopt;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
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
