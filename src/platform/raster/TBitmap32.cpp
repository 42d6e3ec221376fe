#include "platform/raster/TBitmap32.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/raster/BlendRows.h"
#include "platform/raster/TAffineTransformation.h"
#include "platform/raster/TouchedGroups.h"

TBitmap32& TBitmap32::operator=(const TBitmap32& AOther) {
  FImage = AOther.FImage;
  if (FTouched != nullptr) FTouched->MarkUnknown();
  return *this;
}

TBitmap32& TBitmap32::operator=(TBitmap32&& AOther) noexcept {
  FImage = std::move(AOther.FImage);
  if (FTouched != nullptr) FTouched->MarkUnknown();
  return *this;
}

void TBitmap32::Touch(const QRect& AArea) {
  if (FTouched != nullptr) FTouched->MarkRect(AArea);
}

QImage& TBitmap32::Image() {
  if (FTouched != nullptr) FTouched->MarkUnknown();
  return FImage;
}

void TBitmap32::SetSize(int AWidth, int AHeight) {
  SetSizeForOverwrite(AWidth, AHeight);
  if (!FImage.isNull()) FImage.fill(Qt::transparent);
}

void TBitmap32::SetSizeForOverwrite(int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (FTouched != nullptr) FTouched->MarkUnknown();
  FImage =
      AWidth == 0 || AHeight == 0 ? QImage() : QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
}

void TBitmap32::Clear(TColor32 AColor) {
  if (Empty()) return;
  Touch(BoundsRect());
  // A plain loop: QImage::fill hands big images to Qt's thread pool, whose hand-over costs more than
  // it saves on two cores.
  const QRgb v = qPremultiply(AColor);
  for (int y = 0; y < Height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(FImage.scanLine(y));
    std::fill(line, line + Width(), v);
  }
}

TColor32 TBitmap32::Pixel(int x, int y) const {
  if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return qUnpremultiply(reinterpret_cast<const QRgb*>(FImage.constScanLine(y))[x]);
}

void TBitmap32::SetPixel(int x, int y, TColor32 AColor) {
  if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  if (FTouched != nullptr) FTouched->MarkRun(y, x, 1);
  reinterpret_cast<QRgb*>(FImage.scanLine(y))[x] = qPremultiply(AColor);
}

void TBitmap32::BlendPixel(int x, int y, TColor32 AColor) {
  if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  if (FTouched != nullptr) FTouched->MarkRun(y, x, 1);
  QRgb& d = reinterpret_cast<QRgb*>(FImage.scanLine(y))[x];
  const QRgb s = qPremultiply(AColor);
  const int ia = 255 - qAlpha(s);
  d = qRgba(qRed(s) + (qRed(d) * ia + 127) / 255, qGreen(s) + (qGreen(d) * ia + 127) / 255,
            qBlue(s) + (qBlue(d) * ia + 127) / 255, qAlpha(s) + (qAlpha(d) * ia + 127) / 255);
}

namespace {

// The half-open rectangle's pixels on a bitmap of the given size, as inclusive bounds; false when
// none. In 64 bits, so a rectangle as wide as int allows neither overflows nor wraps.
bool ClipToBitmap(const TRect& r, int AWidth, int AHeight, int& x0, int& y0, int& x1, int& y1) {
  const qint64 left = std::max<qint64>(r.Left, 0), top = std::max<qint64>(r.Top, 0);
  const qint64 right = std::min<qint64>(static_cast<qint64>(r.Right) - 1, AWidth - 1);
  const qint64 bottom = std::min<qint64>(static_cast<qint64>(r.Bottom) - 1, AHeight - 1);
  if (left > right || top > bottom) return false;
  x0 = static_cast<int>(left);
  y0 = static_cast<int>(top);
  x1 = static_cast<int>(right);
  y1 = static_cast<int>(bottom);
  return true;
}

}  // namespace

void TBitmap32::FrameRectS(const TRect& r, TColor32 AColor) {
  if (Empty() || r.Right <= r.Left || r.Bottom <= r.Top) return;
  int x0, y0, x1, y1;
  if (!ClipToBitmap(r, Width(), Height(), x0, y0, x1, y1)) return;
  // Only the stretch of each edge that lies on the bitmap is visited: a frame far larger than the
  // bitmap costs no more than its border.
  const QRgb v = qPremultiply(AColor);
  for (const qint64 y : {static_cast<qint64>(r.Top), static_cast<qint64>(r.Bottom) - 1}) {
    if (y < y0 || y > y1) continue;
    Touch(QRect(x0, static_cast<int>(y), x1 - x0 + 1, 1));
    QRgb* line = reinterpret_cast<QRgb*>(FImage.scanLine(static_cast<int>(y)));
    std::fill(line + x0, line + x1 + 1, v);
  }
  for (const qint64 x : {static_cast<qint64>(r.Left), static_cast<qint64>(r.Right) - 1}) {
    if (x < x0 || x > x1) continue;
    Touch(QRect(static_cast<int>(x), y0, 1, y1 - y0 + 1));
    for (int y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(FImage.scanLine(y))[x] = v;
  }
}

void TBitmap32::FillRectTS(const TRect& r, TColor32 AColor) {
  if (Empty() || r.Right <= r.Left || r.Bottom <= r.Top || AlphaComponent(AColor) == 0) return;
  int x0, y0, x1, y1;
  if (!ClipToBitmap(r, Width(), Height(), x0, y0, x1, y1)) return;
  // Blended here rather than through a painter: Qt hands large fills to its thread pool, and the
  // hand-over costs more than the fill of a note-sized box.
  Touch(QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
  const QRgb s = qPremultiply(AColor);
  uchar* bits = FImage.bits();
  const qsizetype bpl = FImage.bytesPerLine();
  for (int y = y0; y <= y1; ++y)
    sketra::raster::BlendSolidRow(reinterpret_cast<QRgb*>(bits + y * bpl) + x0, x1 - x0 + 1, s);
}

void TBitmap32::ResetAlpha() {
  Touch(BoundsRect());
  for (int y = 0; y < Height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(FImage.scanLine(y));
    for (int x = 0; x < Width(); ++x) line[x] = qUnpremultiply(line[x]) | 0xFF000000u;
  }
}

void TBitmap32::Draw(int x, int y, const TBitmap32& ASrc) {
  if (Empty() || ASrc.Empty()) return;
  Touch(QRect(x, y, ASrc.Width(), ASrc.Height()));
  QPainter p(&FImage);
  p.drawImage(x, y, ASrc.FImage);
}

void TBitmap32::DrawTransformed(const TBitmap32& ASrc, const TAffineTransformation& ATransform,
                                bool ALinear) {
  if (Empty() || ASrc.Empty()) return;
  if (FTouched != nullptr) FTouched->MarkUnknown();
  QPainter p(&FImage);
  p.setRenderHint(QPainter::SmoothPixmapTransform, ALinear);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setTransform(ATransform.Matrix());
  p.drawImage(0, 0, ASrc.FImage);
}

void TBitmap32::StretchDraw(const QRectF& ADest, const TBitmap32& ASrc) {
  if (Empty() || ASrc.Empty()) return;
  if (FTouched != nullptr) FTouched->MarkUnknown();
  QPainter p(&FImage);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(ADest, ASrc.FImage);
}

void TBitmap32::TextOut(const TRect& r, const QString& AText, const QString& AFontFamily, int APointSize,
                        TColor32 AColor, int AFlags) {
  if (Empty() || r.Width() <= 0 || r.Height() <= 0) return;
  QFont font(AFontFamily);
  // Sizes are points at 96 dots per inch, whatever the image's own resolution says.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(APointSize * 96.0 / 72.0))));
  const bool wrap = AFlags & static_cast<int>(TTextFlag::WordBreak);
  const bool vcenter = AFlags & static_cast<int>(TTextFlag::VCenter);
  const bool wholeLinesOnly = AFlags & static_cast<int>(TTextFlag::EditControl);

  // Lay the text out first, so that a last line that would be cut can be left out.
  QString text = AText;
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator))
      .replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  int shown = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(r.Width());
    line.setPosition(QPointF(0, height));
    if (wholeLinesOnly && shown > 0 && height + line.height() > r.Height()) break;
    height += line.height();
    ++shown;
  }
  layout.endLayout();
  const qreal top = vcenter ? r.Top + (r.Height() - height) / 2 : r.Top;

  // Drawn clipped to the rectangle.
  Touch(QRect(r.Left, r.Top, r.Width(), r.Height()));
  QPainter p(&FImage);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setPen(QColor::fromRgba(AColor));
  p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  for (int i = 0; i < shown; ++i) layout.lineAt(i).draw(&p, QPointF(r.Left, top));
}

bool TBitmap32::LoadFromFile(const QString& AFileName) {
  QImage img;
  if (!img.load(AFileName)) return false;
  Assign(img);
  return true;
}

void TBitmap32::Assign(const QImage& AImage) {
  if (FTouched != nullptr) FTouched->MarkUnknown();
  if (AImage.isNull()) {
    FImage = QImage();
    return;
  }
  FImage = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TBitmap32::ToImage() const {
  if (Empty()) return QImage();
  return FImage.convertToFormat(QImage::Format_ARGB32);
}

bool TBitmap32::SaveToFile(const QString& AFileName) const {
  return ToImage().save(AFileName);
}
