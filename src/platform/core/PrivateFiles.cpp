#include "platform/core/PrivateFiles.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace sketra::privatefiles {

namespace {

bool Within(const QString& APath, const QString& ARoot) {
  return APath == ARoot || APath.startsWith(ARoot + QLatin1Char('/'));
}

}  // namespace

bool MakePrivatePath(const QString& AFolder, const QString& AOwnedRoot) {
  const QString folder = QDir::cleanPath(QDir(AFolder).absolutePath());
  const QString root = AOwnedRoot.isEmpty() ? folder : QDir::cleanPath(QDir(AOwnedRoot).absolutePath());
  const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path;
  for (const QString& part : parts) {
    path += QLatin1Char('/') + part;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
      if (errno != ENOENT) return false;
      if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
      // mkdir's mode passes through the umask; the folder's mode must not.
      if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        ::chmod(native.constData(), 0700);
      continue;
    }
    // A link is followed to its folder, never changed: what it points at is not ours to narrow.
    if (S_ISDIR(st.st_mode) && Within(path, root) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
      ::chmod(native.constData(), 0700);
  }
  struct stat st {};
  return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePrivate(QFileDevice& AFile) {
  return AFile.setPermissions(kFileMode);
}

}  // namespace sketra::privatefiles
