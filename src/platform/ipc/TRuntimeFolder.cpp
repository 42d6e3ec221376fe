#include "platform/ipc/TRuntimeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cerrno>
#include <cstring>

#include "platform/ipc/TUniqueFd.h"

namespace {

QString SysError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

QString TRuntimeFolder::DataRoot() {
  static const QString kFolderName = QStringLiteral("Ostrel Files/");
  const QString appData = qEnvironmentVariable("APPDATA");
  if (!appData.isEmpty()) return QDir::cleanPath(appData) + QLatin1Char('/') + kFolderName;
  // XDG Base Directory rules: a relative XDG_DATA_HOME is invalid and must be ignored.
  const QString xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdgDataHome)) return QDir::cleanPath(xdgDataHome) + QLatin1Char('/') + kFolderName;
  return QDir::homePath() + QStringLiteral("/.local/share/") + kFolderName;
}

QString TRuntimeFolder::DefaultPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime)) return QDir::cleanPath(runtime) + QStringLiteral("/sketra");
  return DataRoot() + QStringLiteral("sketra-runtime");
}

TIpcResult TRuntimeFolder::Ensure(const QString& APath) {
  if (!QDir::isAbsolutePath(APath))
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\" is not an absolute path").arg(APath));
  const QString path = QDir::cleanPath(APath);
  const QByteArray native = QFile::encodeName(path);

  // The parents are ordinary folders (the data root, for one); only the last level is private.
  const QString parent = QFileInfo(path).path();
  if (!QDir().mkpath(parent))
    return TIpcResult::Failure(QStringLiteral("cannot create the folder \"%1\"").arg(parent));
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    const int err = errno;
    return TIpcResult::Failure(
        QStringLiteral("cannot create the runtime folder \"%1\": %2").arg(path, SysError(err)), err);
  }

  struct stat linkSt {};
  if (::lstat(native.constData(), &linkSt) != 0) {
    const int err = errno;
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\": %2").arg(path, SysError(err)), err);
  }
  if (S_ISLNK(linkSt.st_mode))
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\" is a symbolic link; refused").arg(path),
                               ELOOP);
  if (!S_ISDIR(linkSt.st_mode))
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\" is not a folder; refused").arg(path),
                               ENOTDIR);

  // Checked and tightened through a descriptor, so a swap after the lstat above cannot redirect it.
  TUniqueFd dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    const int err = errno;
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\": %2").arg(path, SysError(err)), err);
  }
  struct stat st {};
  if (::fstat(dir.Get(), &st) != 0 || st.st_dev != linkSt.st_dev || st.st_ino != linkSt.st_ino)
    return TIpcResult::Failure(QStringLiteral("runtime folder \"%1\" changed while being checked").arg(path));
  if (st.st_uid != ::geteuid())
    return TIpcResult::Failure(
        QStringLiteral("runtime folder \"%1\" belongs to user %2, not to us (%3); refused")
            .arg(path, QString::number(st.st_uid), QString::number(::geteuid())),
        EPERM);
  if ((st.st_mode & 07777) != 0700) {
    if (::fchmod(dir.Get(), 0700) != 0) {
      const int err = errno;
      return TIpcResult::Failure(
          QStringLiteral("runtime folder \"%1\" is open to others and cannot be made private: %2")
              .arg(path, SysError(err)),
          err);
    }
    qWarning().noquote() << QStringLiteral("runtime folder \"%1\" had mode %2; set to 0700")
                                .arg(path,
                                     QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
  }
  return TIpcResult::Success();
}
