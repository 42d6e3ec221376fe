#include "uikit/XGFonts.h"

#include <QStringList>

QFont XGUiFont(int pixelSize) {
  QFont f;
  f.setFamilies(
      {QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
  f.setPixelSize(pixelSize);
  return f;
}

QFont XGSongFont(int pixelSize) {
  QFont f;
  f.setFamilies(
      {QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  f.setPixelSize(pixelSize);
  return f;
}
