#include "platform/ipc/TInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/ipc/TRuntimeFolder.h"

namespace {

QString SysError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

QString TInstanceLock::FileName(qint32 AUserID, qint32 AProjectID) {
  // QString::asprintf formats %d the C way, untouched by any locale.
  return QString::asprintf("TOstrel#sketra-%d-%d", static_cast<int>(AUserID), static_cast<int>(AProjectID));
}

TInstanceLock TInstanceLock::Acquire(const QString& AFolder, qint32 AUserID, qint32 AProjectID) {
  TInstanceLock lock;
  if (TIpcResult folder = TRuntimeFolder::Ensure(AFolder); !folder) {
    lock.FResult = folder;
    return lock;
  }
  const QString path = QDir::cleanPath(AFolder) + QLatin1Char('/') + FileName(AUserID, AProjectID);
  const QByteArray native = QFile::encodeName(path);
  // O_NONBLOCK: a FIFO put in its place is refused below, never waited on.
  TUniqueFd fd(
      ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600));
  if (!fd) {
    const int err = errno;
    lock.FResult = TIpcResult::Failure(QStringLiteral("lock file \"%1\": %2").arg(path, SysError(err)), err);
    return lock;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    lock.FResult = TIpcResult::Failure(
        QStringLiteral("lock file \"%1\" is not a file of this user; refused").arg(path), EPERM);
    return lock;
  }
  int rc;
  do {
    rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.FState = TState::HeldElsewhere;
      lock.FResult =
          TIpcResult::Failure(QStringLiteral("lock \"%1\" is held by another instance").arg(path), err);
    } else {
      lock.FResult = TIpcResult::Failure(QStringLiteral("lock \"%1\": %2").arg(path, SysError(err)), err);
    }
    return lock;
  }
  lock.FFd = std::move(fd);
  lock.FState = TState::Acquired;
  lock.FResult = TIpcResult::Success();
  return lock;
}
