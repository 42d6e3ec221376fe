#include "drawing/TMediaFileCache.h"

#include <QFile>
#include <QFileInfo>

namespace {
thread_local TMediaFileCache* GCurrent = nullptr;
}

TMediaFileCache::TMediaFileCache() : FPrevious(GCurrent) {
  GCurrent = this;
}

TMediaFileCache::~TMediaFileCache() {
  GCurrent = FPrevious;
}

QString TMediaFileCache::Key(const QString& AFileName) {
  // Names that reach one file by other paths are one file.
  return QFileInfo(AFileName).canonicalFilePath();
}

namespace {
std::optional<QByteArray> ReadFile(const QString& AFileName) {
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}
}  // namespace

std::optional<QByteArray> TMediaFileCache::Bytes(const QString& AFileName) {
  const QString key = GCurrent != nullptr ? Key(AFileName) : QString();
  if (key.isEmpty()) return ReadFile(AFileName);
  const auto found = GCurrent->FBytes.constFind(key);
  if (found != GCurrent->FBytes.constEnd()) return *found;
  return *GCurrent->FBytes.insert(key, ReadFile(AFileName));
}

TDecodedPicture TMediaFileCache::Picture(const QString& AFileName,
                                         const std::function<TDecodedPicture(const QString&)>& ADecode) {
  const QString key = GCurrent != nullptr ? Key(AFileName) : QString();
  if (key.isEmpty()) return ADecode(AFileName);
  const auto found = GCurrent->FPictures.constFind(key);
  if (found != GCurrent->FPictures.constEnd()) return *found;
  // A file that cannot be decoded is kept as such too, so that it is not decoded again.
  return *GCurrent->FPictures.insert(key, ADecode(AFileName));
}
