#include "tools/sketra-cli/CliIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/core/SystemText.h"

namespace sketra::cli {

QStringList DecodeArguments(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << DecodeSystemText(QByteArray(argv[i]));
  return args;
}

QString ReadStandardInput() {
  std::string data{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  return DecodeSystemText(QByteArray::fromStdString(data));
}

void Out(const QString& text) {
  const QByteArray bytes = EncodeSystemText(text);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

void Err(const QString& line) {
  const QByteArray bytes = EncodeSystemText(line) + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

namespace {

QString SystemReason(int AErrno) {
  switch (AErrno) {
    case ENOENT:
      return QStringLiteral("no such file");
    case ENOTDIR:
      return QStringLiteral("a part of the path is not a folder");
    case EACCES:
    case EPERM:
      return QStringLiteral("permission denied");
    case EISDIR:
      return QStringLiteral("a folder, not a file");
    case EROFS:
      return QStringLiteral("the file system is read-only");
    case ENOSPC:
      return QStringLiteral("no space left on the device");
    default:
      return QString::fromLocal8Bit(std::strerror(AErrno));
  }
}

QtMessageHandler gPreviousHandler = nullptr;

void DropMissingRuntimeDir(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage) {
  if (AType == QtWarningMsg && AMessage.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (gPreviousHandler != nullptr) gPreviousHandler(AType, AContext, AMessage);
}

}  // namespace

QString ReadReason(const QString& AFileName) {
  if (AFileName.isEmpty()) return QStringLiteral("no file named");
  const QByteArray native = QFile::encodeName(AFileName);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return SystemReason(errno);
  if (S_ISDIR(st.st_mode)) return SystemReason(EISDIR);
  if (!S_ISREG(st.st_mode)) return QStringLiteral("not a plain file");
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  return QString();
}

QString WriteReason(const QString& AFileName) {
  if (AFileName.isEmpty()) return QStringLiteral("no file named");
  const QFileInfo info(AFileName);
  const QFileInfo folder(info.absolutePath());
  if (!folder.exists()) return QStringLiteral("no such folder");
  if (!folder.isDir()) return SystemReason(ENOTDIR);
  if (info.isDir()) return SystemReason(EISDIR);
  const QByteArray target =
      QFile::encodeName(info.exists() ? info.absoluteFilePath() : folder.absoluteFilePath());
  if (::access(target.constData(), W_OK) != 0) return SystemReason(errno);
  return QStringLiteral("the file cannot be written");
}

void QuietMissingRuntimeDir() {
  gPreviousHandler = qInstallMessageHandler(DropMissingRuntimeDir);
}

}  // namespace sketra::cli
