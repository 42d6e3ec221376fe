#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "platform/raster/TBitmap32.h"

// A picture file as an item shows it.
struct TDecodedPicture {
  QImage Image;  // null when the file could not be decoded
  QByteArray Format;
  TBitmap32 Bitmap;  // what the item draws
};

// Media files read while one sheet loads, so that a file that many items name is read and decoded
// once: every item gets a copy that shares the data (Qt's implicit sharing) until it changes it.
// While one exists it is the current cache of its thread; without one every call reads the file.
class TMediaFileCache {
 public:
  TMediaFileCache();
  ~TMediaFileCache();
  TMediaFileCache(const TMediaFileCache&) = delete;
  TMediaFileCache& operator=(const TMediaFileCache&) = delete;

  // The file's bytes; nothing when it cannot be read.
  static std::optional<QByteArray> Bytes(const QString& AFileName);
  // The picture ADecode makes of the file, made once per file.
  static TDecodedPicture Picture(const QString& AFileName,
                                 const std::function<TDecodedPicture(const QString&)>& ADecode);

 private:
  static QString Key(const QString& AFileName);

  QHash<QString, std::optional<QByteArray>> FBytes;
  QHash<QString, TDecodedPicture> FPictures;
  TMediaFileCache* FPrevious;
};
