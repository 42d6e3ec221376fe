#include "sheets/Bmp32File.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace sketra::bmp {

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kV4HeaderSize = 108;
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiBitfields = 3;
// Larger tiles than this are refused rather than allocated.
constexpr qint64 kMaxPixels = 16384LL * 16384LL;

void Put16(uchar* b, int at, quint16 v) {
  qToLittleEndian(v, b + at);
}
void Put32(uchar* b, int at, quint32 v) {
  qToLittleEndian(v, b + at);
}
// Header fields are read from a zero-padded copy of the file's first bytes.
struct THeaderBytes {
  uchar Bytes[kFileHeaderSize + kV4HeaderSize + 16] = {};
  explicit THeaderBytes(const QByteArray& AData) {
    std::memcpy(Bytes, AData.constData(),
                static_cast<size_t>(std::min<qsizetype>(AData.size(), sizeof Bytes)));
  }
};
quint16 Get16(const THeaderBytes& b, qint64 at) {
  return static_cast<quint16>(b.Bytes[at] | (b.Bytes[at + 1] << 8));
}
quint32 Get32(const THeaderBytes& b, qint64 at) {
  return static_cast<quint32>(b.Bytes[at]) | (static_cast<quint32>(b.Bytes[at + 1]) << 8) |
         (static_cast<quint32>(b.Bytes[at + 2]) << 16) | (static_cast<quint32>(b.Bytes[at + 3]) << 24);
}

std::optional<QImage> Fail(QString* AError, const QString& AText) {
  if (AError != nullptr) *AError = AText;
  return std::nullopt;
}
}  // namespace

QByteArray EncodeBmp32(const QImage& AImage) {
  const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  const quint32 pixelBytes = static_cast<quint32>(w) * static_cast<quint32>(h) * 4u;
  const int offset = kFileHeaderSize + kV4HeaderSize;
  uchar header[kFileHeaderSize + kV4HeaderSize] = {};
  const quint32 fileSize = static_cast<quint32>(offset) + pixelBytes;
  header[0] = 'B';
  header[1] = 'M';
  Put32(header, 2, fileSize);
  Put32(header, 10, static_cast<quint32>(offset));
  Put32(header, 14, kV4HeaderSize);
  Put32(header, 18, static_cast<quint32>(w));
  Put32(header, 22, static_cast<quint32>(h));
  Put16(header, 26, 1);
  Put16(header, 28, 32);
  Put32(header, 30, kBiBitfields);
  Put32(header, 34, pixelBytes);
  Put32(header, 38, 2835);  // 72 dpi
  Put32(header, 42, 2835);
  Put32(header, 54, 0x00FF0000u);
  Put32(header, 58, 0x0000FF00u);
  Put32(header, 62, 0x000000FFu);
  Put32(header, 66, 0xFF000000u);
  Put32(header, 70, 0x73524742u);  // 'sRGB'
  QByteArray out(static_cast<qsizetype>(fileSize), Qt::Uninitialized);
  std::memcpy(out.data(), header, sizeof header);
  char* dst = out.data() + offset;
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      qToLittleEndian(row[x], dst);
      dst += 4;
    }
  }
  return out;
}

std::optional<QImage> DecodeBmp32(const QByteArray& AData, QString* AError) {
  if (AData.size() < kFileHeaderSize + 40)
    return Fail(AError, QStringLiteral("file too short for a BMP header"));
  const THeaderBytes hb(AData);
  if (hb.Bytes[0] != 'B' || hb.Bytes[1] != 'M') return Fail(AError, QStringLiteral("not a BMP file"));
  const quint32 offset = Get32(hb, 10);
  const quint32 headerSize = Get32(hb, 14);
  if (headerSize < 40 || kFileHeaderSize + static_cast<qint64>(headerSize) > AData.size())
    return Fail(AError, QStringLiteral("unsupported BMP header"));
  const qint32 width = static_cast<qint32>(Get32(hb, 18));
  const qint32 rawHeight = static_cast<qint32>(Get32(hb, 22));
  const quint16 planes = Get16(hb, 26);
  const quint16 bits = Get16(hb, 28);
  const quint32 compression = Get32(hb, 30);
  if (planes != 1 || bits != 32) return Fail(AError, QStringLiteral("BMP is not 32 bits per pixel"));
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
    return Fail(AError, QStringLiteral("bad BMP size"));
  const bool bottomUp = rawHeight > 0;
  const qint32 height = bottomUp ? rawHeight : -rawHeight;
  if (static_cast<qint64>(width) * height > kMaxPixels) return Fail(AError, QStringLiteral("BMP too large"));
  quint32 rMask = 0x00FF0000u, gMask = 0x0000FF00u, bMask = 0x000000FFu, aMask = 0xFF000000u;
  if (compression == kBiBitfields) {
    // The masks follow a 40-byte header, or lie inside a V4/V5 header.
    const qint64 at = kFileHeaderSize + 40;
    if (at + 12 > AData.size()) return Fail(AError, QStringLiteral("BMP masks missing"));
    rMask = Get32(hb, at);
    gMask = Get32(hb, at + 4);
    bMask = Get32(hb, at + 8);
    aMask = (headerSize >= 56 && at + 16 <= AData.size()) ? Get32(hb, at + 12) : 0;
    if (rMask != 0x00FF0000u || gMask != 0x0000FF00u || bMask != 0x000000FFu ||
        (aMask != 0xFF000000u && aMask != 0))
      return Fail(AError, QStringLiteral("unsupported BMP bit fields"));
  } else if (compression != kBiRgb) {
    return Fail(AError, QStringLiteral("compressed BMP"));
  }
  const qint64 need = static_cast<qint64>(width) * height * 4;
  if (static_cast<qint64>(offset) + need > AData.size())
    return Fail(AError, QStringLiteral("BMP pixel data cut short"));
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return Fail(AError, QStringLiteral("out of memory for BMP"));
  const char* src = AData.constData() + offset;
  for (qint32 i = 0; i < height; ++i) {
    const int y = bottomUp ? height - 1 - i : i;
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (qint32 x = 0; x < width; ++x) {
      quint32 v = qFromLittleEndian<quint32>(src);
      // Without an alpha channel the pixels are opaque.
      if (aMask == 0) v |= 0xFF000000u;
      row[x] = v;
      src += 4;
    }
  }
  return image;
}

}  // namespace sketra::bmp
