#include "drawing/MinModeGeometry.h"

#include <QFileInfo>
#include <stdexcept>

#include "platform/raster/TBitmap32.h"

namespace sketra::drawing {

TFloatRect MinModeLocation(const TFloatRect& ALocation, bool AIsMinMode, float AIconWidth, float AIconHeight,
                           float AScale, float& AWidth, float& AHeight) {
  // A zoom that was never set must not send the item to infinity.
  const float s = AScale > 0 ? AScale : 1.0f;
  TFloatRect n;
  if (AIsMinMode) {
    AWidth = ALocation.Width();
    AHeight = ALocation.Height();
    n.Left = ALocation.Left - AIconWidth / s;
    n.Top = ALocation.Top - AIconHeight / (2 * s);
    n.Right = n.Left + AIconWidth / s;
    n.Bottom = n.Top + AIconHeight / s;
  } else {
    n.Left = ALocation.Left + AIconWidth / s;
    n.Top = ALocation.Top + AIconHeight / (2 * s);
    n.Right = n.Left + AWidth;
    n.Bottom = n.Top + AHeight;
  }
  return n;
}

bool LoadItemIcon(const QString& AClassName, const QString& AFile, TBitmap32& AIcon) {
  if (AFile.isEmpty() || !QFileInfo(AFile).isFile()) return false;
  TBitmap32 icon;
  if (!icon.LoadFromFile(AFile)) {
    throw std::runtime_error((AClassName + QStringLiteral("加载图标失败:\r\n") + AFile).toStdString());
  }
  AIcon = std::move(icon);
  return true;
}

}  // namespace sketra::drawing
