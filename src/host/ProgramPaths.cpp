#include "host/ProgramPaths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <vector>

namespace {

// Target of /proc/self/exe, or an empty string when it cannot be read.
QString ReadExeLink() {
  std::vector<char> buffer(1024);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return QString();
    // readlink truncates silently; a completely filled buffer may mean the name was cut.
    if (static_cast<size_t>(n) < buffer.size()) return QFile::decodeName(QByteArray(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

// Absolute, cleaned form of `path` with "/" separators (no trailing "/" except for the root itself).
QString CleanAbsolute(const QString& path) {
  const QString slashed = QDir::fromNativeSeparators(path);
  return QDir::cleanPath(QDir::isAbsolutePath(slashed) ? slashed : QDir::current().absoluteFilePath(slashed));
}

// Folder part of a cleaned absolute path, with a trailing "/". The root's folder is the root.
QString FolderOf(const QString& cleanAbsolute) {
  const qsizetype slash = cleanAbsolute.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QStringLiteral("/");
  return cleanAbsolute.left(slash + 1);
}

// Parent of a folder given with a trailing "/"; the root is its own parent.
QString ParentFolder(QString folder) {
  if (folder.size() > 1) folder.chop(1);  // drop the trailing "/" so the folder itself is the last part
  return FolderOf(folder);
}

}  // namespace

QString BinPathOf(const QString& exe) {
  return FolderOf(CleanAbsolute(exe));
}

QString RootPathOf(const QString& exe) {
  return ParentFolder(BinPathOf(exe));
}

QString BinPath() {
  QString exe = ReadExeLink();
  // Without /proc (unusual sandboxes) fall back to what Qt derived at start-up.
  if (exe.isEmpty() && QCoreApplication::instance() != nullptr) {
    exe = QCoreApplication::applicationFilePath();
  }
  if (exe.isEmpty()) {
    const QString current = CleanAbsolute(QStringLiteral("."));
    return current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/');
  }
  return BinPathOf(exe);
}

QString RootPath() {
  return ParentFolder(BinPath());
}
