#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include "drawing/DrawObjectModule.h"

void EnsureDrawObjectsInitialized() {
  static const bool done = [] {
    InitializeDrawObjects();
    return true;
  }();
  (void)done;
}

int MaxAlphaNear(const TBitmap32& ABitmap, int x, int y, int ARadius) {
  int best = 0;
  for (int dy = -ARadius; dy <= ARadius; ++dy)
    for (int dx = -ARadius; dx <= ARadius; ++dx)
      best = std::max(best, AlphaComponent(ABitmap.Pixel(x + dx, y + dy)));
  return best;
}

int InkedPixels(const TBitmap32& ABitmap, const QRect& AArea) {
  int n = 0;
  for (int y = AArea.top(); y <= AArea.bottom(); ++y)
    for (int x = AArea.left(); x <= AArea.right(); ++x) n += AlphaComponent(ABitmap.Pixel(x, y)) > 0 ? 1 : 0;
  return n;
}

QString WritePng(const QTemporaryDir& ADir, const QString& AName, int AWidth, int AHeight, QRgb AColor) {
  QImage img(AWidth, AHeight, QImage::Format_ARGB32);
  img.fill(AColor);
  const QString path = ADir.filePath(AName);
  EXPECT_TRUE(img.save(path, "PNG"));
  return path;
}

QString WriteGarbage(const QTemporaryDir& ADir, const QString& AName) {
  const QString path = ADir.filePath(AName);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x89PNG but not really a picture");
  return path;
}
