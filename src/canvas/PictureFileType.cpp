#include "canvas/PictureFileType.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "platform/core/SafeFile.h"

namespace sketra::canvas {

QString ContentPictureSuffix(const QString& AFileName) {
  QByteArray head;
  // Only a plain file: a FIFO in its place would never answer.
  if (const int fd = OpenRegularFileForRead(AFileName); fd >= 0) {
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
      head = file.read(2);
    else
      ::close(fd);
  }
  if (head.size() != 2) return QString();
  const QString ownSuffix = QLatin1Char('.') + QFileInfo(AFileName).suffix();
  const auto b0 = static_cast<unsigned char>(head[0]);
  const auto b1 = static_cast<unsigned char>(head[1]);
  if (head == "GI") return QStringLiteral(".gif");
  if (head == "BM") return QStringLiteral(".bmp");
  if (b0 == 0x89 && b1 == 0x50) return QStringLiteral(".png");
  if (b0 == 0xFF && b1 == 0xD8)
    return (ownSuffix.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ||
            ownSuffix.compare(QLatin1String(".jpeg"), Qt::CaseInsensitive) == 0)
               ? ownSuffix
               : QStringLiteral(".jpg");
  return QString();
}

QString RenameToPictureSuffix(const QString& AFileName, const QString& ASuffix) {
  const QFileInfo info(AFileName);
  const QString ownSuffix = QLatin1Char('.') + info.suffix();
  if (!info.suffix().isEmpty() && ownSuffix.compare(ASuffix, Qt::CaseInsensitive) == 0) return AFileName;
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  const QString renamed = info.absolutePath() + QLatin1Char('/') + base + ASuffix;
  QFile::remove(renamed);
  return QFile::rename(AFileName, renamed) ? renamed : AFileName;
}

}  // namespace sketra::canvas
