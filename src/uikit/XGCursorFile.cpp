#include "uikit/XGCursorFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QtEndian>
#include <cmath>

namespace {
void Put16(QByteArray& b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
void Put32(QByteArray& b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
// Callers check the bounds first.
quint16 Get16(const QByteArray& b, qsizetype at) {
  return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}
quint32 Get32(const QByteArray& b, qsizetype at) {
  return quint32(Get16(b, at)) | (quint32(Get16(b, at + 2)) << 16);
}

QByteArray EncodeDib(const QImage& src) {
  const QImage img = src.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  const int maskRow = ((w + 31) / 32) * 4;
  QByteArray b;
  Put32(b, 40);
  Put32(b, quint32(w));
  Put32(b, quint32(2 * h));  // colour bitmap and mask stacked
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);
  Put32(b, quint32(w * h * 4 + maskRow * h));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb p = line[x];
      b.append(char(qBlue(p)));
      b.append(char(qGreen(p)));
      b.append(char(qRed(p)));
      b.append(char(qAlpha(p)));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(maskRow, '\0');
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    b.append(row);
  }
  return b;
}
}  // namespace

bool XGWriteCurFile(const QString& AFileName, const std::vector<TXGCursorImage>& AImages) {
  if (AImages.empty()) return false;
  std::vector<QByteArray> dibs;
  for (const auto& ci : AImages) {
    if (ci.Image.isNull() || ci.Image.width() > 256 || ci.Image.height() > 256) return false;
    dibs.push_back(EncodeDib(ci.Image));
  }
  QByteArray out;
  Put16(out, 0);
  Put16(out, 2);
  Put16(out, quint16(AImages.size()));
  quint32 offset = 6 + 16 * quint32(AImages.size());
  for (size_t i = 0; i < AImages.size(); ++i) {
    const QImage& im = AImages[i].Image;
    out.append(char(im.width() == 256 ? 0 : im.width()));
    out.append(char(im.height() == 256 ? 0 : im.height()));
    out.append('\0');
    out.append('\0');
    Put16(out, quint16(AImages[i].HotSpot.x()));
    Put16(out, quint16(AImages[i].HotSpot.y()));
    Put32(out, quint32(dibs[i].size()));
    Put32(out, offset);
    offset += quint32(dibs[i].size());
  }
  for (const auto& d : dibs) out.append(d);
  QFile f(AFileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(out) == out.size() && f.flush();
}

std::vector<TXGCursorImage> XGReadCurFile(const QString& AFileName) {
  std::vector<TXGCursorImage> result;
  QFile f(AFileName);
  if (!f.open(QIODevice::ReadOnly)) return result;
  const QByteArray b = f.readAll();
  if (b.size() < 6 || Get16(b, 0) != 0 || Get16(b, 2) != 2) return result;
  const int count = Get16(b, 4);
  if (b.size() < 6 + 16 * qsizetype(count)) return result;
  for (int i = 0; i < count; ++i) {
    const qsizetype e = 6 + 16 * qsizetype(i);
    const QPoint hot(Get16(b, e + 4), Get16(b, e + 6));
    const quint32 size = Get32(b, e + 8), offset = Get32(b, e + 12);
    if (qsizetype(offset) + qsizetype(size) > b.size() || size < 40) continue;
    if (Get32(b, offset) != 40) continue;
    const int w = int(Get32(b, offset + 4));
    const int h = int(Get32(b, offset + 8)) / 2;
    const int bpp = Get16(b, offset + 14);
    if (bpp != 32 || w <= 0 || h <= 0 || w > 256 || h > 256) continue;
    if (40 + qsizetype(w) * h * 4 > qsizetype(size)) continue;
    QImage img(w, h, QImage::Format_ARGB32);
    const qsizetype px = qsizetype(offset) + 40;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y));
      for (int x = 0; x < w; ++x) {
        const qsizetype at = px + (qsizetype(y) * w + x) * 4;
        line[x] = qRgba(uchar(b[at + 2]), uchar(b[at + 1]), uchar(b[at]), uchar(b[at + 3]));
      }
    }
    result.push_back({img, hot});
  }
  return result;
}

QCursor XGLoadCursor(const QString& AFileName) {
  const auto images = XGReadCurFile(AFileName);
  if (images.empty()) return QCursor(Qt::ArrowCursor);
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  // The smallest entry is the 100 % picture; pick the one nearest to it times the pixel ratio.
  int base = images.front().Image.width();
  for (const auto& ci : images) base = std::min(base, ci.Image.width());
  const TXGCursorImage* best = &images.front();
  for (const auto& ci : images)
    if (std::abs(ci.Image.width() - base * dpr) < std::abs(best->Image.width() - base * dpr)) best = &ci;
  QPixmap pm = QPixmap::fromImage(best->Image);
  const qreal ratio = qreal(best->Image.width()) / base;
  pm.setDevicePixelRatio(ratio);
  return QCursor(pm, int(best->HotSpot.x() / ratio), int(best->HotSpot.y() / ratio));
}
