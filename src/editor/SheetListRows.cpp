// What a row of the sheet list shows besides the sheet's name: its colour swatch, the eye marks and
// the creator.
#include "editor/SheetListRows.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "editor/PaperColor.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/raster/TColor32.h"
#include "records/TSketraConfigItem.h"
#include "uikit/XGShape.h"

// A sheet's colour as a screen colour; alpha plays no part in the list.
QColor SwatchColor(const QString& AColor) {
  const TColor32 argb = PaperColorOf(AColor);
  return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

namespace {

// The eye marks when the skin has no picture for them: an open eye, or an empty box.
QImage DrawEyePicture(bool AVisible) {
  QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(XGColor(0x5C6262), 1.2));
  if (AVisible) {
    QPainterPath eye;
    eye.moveTo(1, 6.5);
    eye.quadTo(6.5, 0.5, 12, 6.5);
    eye.quadTo(6.5, 12.5, 1, 6.5);
    p.drawPath(eye);
    p.setBrush(XGColor(0x5C6262));
    p.drawEllipse(QPointF(6.5, 6.5), 2, 2);
  } else {
    p.drawRect(QRectF(1.5, 1.5, 10, 10));
  }
  return image;
}

}  // namespace

QImage LoadEyePicture(const QString& AName, bool AVisible) {
  const QString file = TOstrelSkinMgr::Instance().EditorImgPath() + AName;
  QImage image = QFileInfo::exists(file) ? XGLoadPicture(file) : QImage();
  return image.isNull() ? DrawEyePicture(AVisible) : image;
}

// The creator's name cut so that it fits ALimit pixels, with "..." after the cut.
QString ShortCreatorName(const QString& AName, const QFontMetrics& AMetrics, int ALimit) {
  QString built;
  for (const QChar c : AName) {
    built += c;
    if (AMetrics.horizontalAdvance(built) > ALimit) return built + QStringLiteral("...");
  }
  return built;
}

QString CreatorText(const TSketraConfigItem* AConfig) {
  return QStringLiteral("%1(%2)").arg(AConfig->CreatorName(), QString::number(AConfig->CreatorOstrelID()));
}
