#include "uikit/XGKitPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "uikit/XGShape.h"

namespace {
QImage DrawMenuPicture(qreal dpr) {
  QImage img(QSize(100, 22) * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Frame part: white body, icon gutter, one-pixel border.
  p.fillRect(QRectF(0, 0, 46, 22), Qt::white);
  p.fillRect(QRectF(1, 1, 26, 20), QColor(0xF6, 0xF4, 0xF0));
  p.setPen(QPen(QColor(0xC8, 0xC2, 0xB8), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, 45, 21));
  // Selection bar: a rounded bar in the caption colour.
  QLinearGradient g(0, 1, 0, 21);
  g.setColorAt(0, QColor(0x2C, 0xB4, 0xEE));
  g.setColorAt(1, QColor(0x12, 0x9C, 0xDA));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(46.5, 1, 11, 20), 3, 3);
  // Sub-menu arrow (5 x 9).
  p.setBrush(QColor(0x55, 0x55, 0x55));
  p.drawPolygon(QPolygonF({QPointF(81.5, 0.5), QPointF(85.5, 4.5), QPointF(81.5, 8.5)}));
  // Check mark (14 x 12).
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(XGColor(0xE8A900), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(88.5, 6.5);
  tick.lineTo(92, 10);
  tick.lineTo(98, 2.5);
  p.drawPath(tick);
  return img;
}

// Shadow strength at a distance from the shadowed edge's inside (0 = full, 7 = none).
int ShadowAlpha(double d) {
  const double t = std::clamp((8.0 - d) / 7.0, 0.0, 1.0);
  return static_cast<int>(std::lround(90 * std::pow(t, 1.6)));
}
}  // namespace

const QImage& XGMenuPicture(qreal dpr) {
  static std::map<int, QImage> cache;
  const int key = static_cast<int>(std::lround(dpr * 100));
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, DrawMenuPicture(dpr)).first;
  return it->second;
}

const QImage& XGShadowPicture() {
  static const QImage img = [] {
    QImage s(16, 16, QImage::Format_ARGB32);
    s.fill(Qt::transparent);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const double d = std::hypot(x + 0.5 - 7.0, y + 0.5 - 7.0);
        s.setPixelColor(x, y, QColor(0, 0, 0, ShadowAlpha(d)));
      }
    for (int r = 0; r < 16; ++r) {
      const int i = r <= 8 ? r : 16 - r;
      const QColor c(0, 0, 0, ShadowAlpha(8.5 - i));
      s.setPixelColor(15, r, c);
      s.setPixelColor(r, 15, c);
    }
    return s;
  }();
  return img;
}
