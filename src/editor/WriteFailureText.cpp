#include "editor/WriteFailureText.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

// What the folder says when the failing call did not: read-only, not ours to write, or full.
int FolderErrno(const QString& AFolder) {
  if (AFolder.isEmpty()) return 0;
  const QByteArray path = QFile::encodeName(AFolder);
  struct statvfs fs {};
  if (::statvfs(path.constData(), &fs) == 0) {
    if ((fs.f_flag & ST_RDONLY) != 0) return EROFS;
    if (fs.f_bavail == 0) return ENOSPC;
  }
  if (::access(path.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) return errno;
  return 0;
}

}  // namespace

QString WriteFailureText(int AErrno, const QString& AFolder) {
  const int error = AErrno != 0 ? AErrno : FolderErrno(AFolder);
  switch (error) {
    case 0:
      return QStringLiteral("未知错误");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("磁盘空间不足");
    case EROFS:
    case EACCES:
    case EPERM:
      return QStringLiteral("数据文件夹只读");
    // The sheet archive's writer refuses what its reader would not take back.
    case EFBIG:
      return QStringLiteral("硫酸纸上的标注太大");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}
