#pragma once

#include <QByteArray>
#include <QImage>

#include "persistence/TBaseObject.h"

// An image as it was loaded, with the format it came in. It has no published fields: an item writes
// it as "{}" and the image itself lives in its own file.
class TPicture : public TBaseObject {
  SKETRA_MAPPED_CLASS(TPicture)

 public:
  QImage Image;
  QByteArray Format;  // "png", "jpeg", "gif", "bmp"...
  int Width() const { return Image.width(); }
  int Height() const { return Image.height(); }
  bool Empty() const { return Image.isNull(); }
};
