#include "platform/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace sketra {

namespace {

QString SysError(int AErrno) {
  return QString::fromLocal8Bit(std::strerror(AErrno));
}

void SetWhy(QString* AWhy, const QString& AText) {
  if (AWhy != nullptr) *AWhy = AText;
}

bool WriteAll(int AFd, const QByteArray& AData) {
  qsizetype done = 0;
  while (done < AData.size()) {
    const ssize_t n = ::write(AFd, AData.constData() + done, static_cast<size_t>(AData.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

int OpenRegularFileForRead(const QString& AFileName, QString* AWhy) {
  const QByteArray native = QFile::encodeName(AFileName);
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that never comes.
  int fd;
  do {
    fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    SetWhy(AWhy, err == ELOOP ? QStringLiteral("\"%1\" is a symbolic link; refused").arg(AFileName)
                              : QStringLiteral("\"%1\": %2").arg(AFileName, SysError(err)));
    errno = err;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetWhy(AWhy, QStringLiteral("\"%1\" is not a plain file; refused").arg(AFileName));
    errno = EINVAL;
    return -1;
  }
  // A regular file never blocks anyway; reads through the descriptor behave as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<QByteArray> ReadRegularFile(const QString& AFileName, qint64 AMaxSize, QString* AWhy,
                                          bool* AMissing) {
  if (AMissing != nullptr) *AMissing = false;
  const int fd = OpenRegularFileForRead(AFileName, AWhy);
  if (fd < 0) {
    if (AMissing != nullptr) *AMissing = errno == ENOENT;
    return std::nullopt;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    SetWhy(AWhy, QStringLiteral("\"%1\" cannot be read").arg(AFileName));
    return std::nullopt;
  }
  if (file.size() > AMaxSize) {
    SetWhy(
        AWhy,
        QStringLiteral("\"%1\" is larger than %2 bytes; refused").arg(AFileName, QString::number(AMaxSize)));
    return std::nullopt;
  }
  // Read to the end, bounded: the file may grow meanwhile.
  QByteArray data = file.read(AMaxSize + 1);
  if (file.error() != QFileDevice::NoError) {
    SetWhy(AWhy, QStringLiteral("\"%1\": %2").arg(AFileName, file.errorString()));
    return std::nullopt;
  }
  if (data.size() > AMaxSize) {
    SetWhy(
        AWhy,
        QStringLiteral("\"%1\" is larger than %2 bytes; refused").arg(AFileName, QString::number(AMaxSize)));
    return std::nullopt;
  }
  return data;
}

bool WriteFileReplacing(const QString& AFileName, const QByteArray& AData, QString* AWhy, mode_t AMode) {
  const QByteArray target = QFile::encodeName(AFileName);
  struct stat st {};
  if (::lstat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetWhy(AWhy, QStringLiteral("\"%1\" is a folder; not replaced").arg(AFileName));
    return false;
  }
  const QFileInfo info(AFileName);
  const QString folder = info.absolutePath();
  // "<name>.XXXXXX", as the other writers of these folders name their temporaries: no reader of the
  // folder takes it for one of its files, and the cleaners of stale ones know it.
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    QByteArray suffix(6, 'X');
    for (char& ch : suffix) ch = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    temp = QFile::encodeName(folder + QLatin1Char('/') + info.fileName()) + '.' + suffix;
    do {
      fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetWhy(AWhy, QStringLiteral("\"%1\" cannot be written: %2").arg(AFileName, SysError(errno)));
    return false;
  }
  const bool written = ::fchmod(fd, AMode) == 0 && WriteAll(fd, AData) && ::fsync(fd) == 0;
  const int writeErr = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.constData());
    SetWhy(
        AWhy,
        QStringLiteral("\"%1\" cannot be written: %2").arg(AFileName, SysError(written ? errno : writeErr)));
    return false;
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    SetWhy(AWhy, QStringLiteral("\"%1\" cannot be replaced: %2").arg(AFileName, SysError(err)));
    return false;
  }
  // The rename itself is kept by the folder.
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace sketra
