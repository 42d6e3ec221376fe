#include "uikit/XGShape.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

QPolygonF XGShapePolygon(const QRect& rect, int radius, TRadiusTypes types) {
  const qreal l = rect.left(), t = rect.top();
  const qreal r = rect.left() + rect.width(), b = rect.top() + rect.height();
  const qreal c = radius;
  QPolygonF poly;
  if (radius > 0 && (types & RT_TopLeft)) {
    poly << QPointF(l, t + c) << QPointF(l + c, t);
  } else {
    poly << QPointF(l, t);
  }
  if (radius > 0 && (types & RT_TopRight)) {
    poly << QPointF(r - c, t) << QPointF(r, t + c);
  } else {
    poly << QPointF(r, t);
  }
  if (radius > 0 && (types & RT_RightBottom)) {
    poly << QPointF(r, b - c) << QPointF(r - c, b);
  } else {
    poly << QPointF(r, b);
  }
  if (radius > 0 && (types & RT_LeftBottom)) {
    poly << QPointF(l + c, b) << QPointF(l, b - c);
  } else {
    poly << QPointF(l, b);
  }
  return poly;
}

void XGFillShape(QPainter& p, const QRect& rect, int radius, TRadiusTypes types, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(XGShapePolygon(rect, radius, types));
  p.restore();
}

namespace {
// Pixel-exact one-pixel line between two pixel centres (inclusive), as the frame rules count pixels.
void PixelLine(QPainter& p, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) {
    p.drawPoint(x1, y1);
    return;
  }
  p.drawLine(x1, y1, x2, y2);
}
}  // namespace

void XGDrawFrame(QPainter& p, const QRect& rect, int radius, TRadiusTypes types, TLineRects lines,
                 const QColor& color, bool draw) {
  if (!draw) return;
  const int L = rect.left(), T = rect.top(), R = rect.left() + rect.width() - 1,
            B = rect.top() + rect.height() - 1;
  const int r = radius > 0 ? radius - 1 : 0;
  const int cTL = (types & RT_TopLeft) ? r : 0;
  const int cTR = (types & RT_TopRight) ? r : 0;
  const int cRB = (types & RT_RightBottom) ? r : 0;
  const int cLB = (types & RT_LeftBottom) ? r : 0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(color, 0));
  p.setBrush(Qt::NoBrush);
  if (lines & LR_Top) PixelLine(p, L + cTL, T, R - cTR, T);
  if (cTR > 0) PixelLine(p, R - cTR, T, R, T + cTR);
  if (lines & LR_Right) PixelLine(p, R, T + cTR, R, B - cRB);
  if (cRB > 0) PixelLine(p, R, B - cRB, R - cRB, B);
  if (lines & LR_Bottom) PixelLine(p, R - cRB, B, L + cLB, B);
  if (cLB > 0) PixelLine(p, L + cLB, B, L, B - cLB);
  if (lines & LR_Left) PixelLine(p, L, B - cLB, L, T + cTL);
  if (cTL > 0) PixelLine(p, L, T + cTL, L + cTL, T);
  p.restore();
}

QImage XGLoadPicture(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  if (dpr > 1.0 && fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    const QString hi = fileName.left(fileName.size() - 4) + QStringLiteral("@2x.png");
    QImage img;
    if (QFileInfo::exists(hi) && img.load(hi)) {
      img.setDevicePixelRatio(2.0);
      return img;
    }
  }
  QImage img;
  if (!img.load(fileName)) return {};
  return img;
}

QSize XGPictureSize(const QImage& img) {
  if (img.isNull()) return {0, 0};
  return (QSizeF(img.size()) / img.devicePixelRatio()).toSize();
}
