#include "sheets/archive/Bmp32File.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

namespace sketra::bmp {

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kV4HeaderSize = 108;
constexpr int kWrittenHeaderSize = kFileHeaderSize + kV4HeaderSize;
// Every header field the reader looks at lies in the first bytes up to the end of the alpha mask.
constexpr int kFieldsEnd = kFileHeaderSize + 56;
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

// ---- writing ----------------------------------------------------------------------------------

TBmp32Writer::TBmp32Writer(int AWidth, int AHeight, TRowSource ARow)
    : FWidth(std::max(0, AWidth)), FHeight(std::max(0, AHeight)), FRow(std::move(ARow)) {
  if (FWidth == 0 || FHeight == 0) FWidth = FHeight = 0;
  FSize = kWrittenHeaderSize + static_cast<qint64>(FWidth) * FHeight * 4;
}

void TBmp32Writer::Rewind() {
  FPosition = 0;
  FRowInBuffer = -1;
}

qint64 TBmp32Writer::Read(char* ABuffer, qint64 AMaxLength) {
  qint64 done = 0;
  while (done < AMaxLength && FPosition < FSize) {
    if (FPosition < kWrittenHeaderSize) {
      const quint32 pixelBytes = static_cast<quint32>(FSize - kWrittenHeaderSize);
      uchar header[kWrittenHeaderSize] = {};
      header[0] = 'B';
      header[1] = 'M';
      Put32(header, 2, static_cast<quint32>(FSize));
      Put32(header, 10, static_cast<quint32>(kWrittenHeaderSize));
      Put32(header, 14, kV4HeaderSize);
      Put32(header, 18, static_cast<quint32>(FWidth));
      Put32(header, 22, static_cast<quint32>(FHeight));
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
      const qint64 n = std::min<qint64>(kWrittenHeaderSize - FPosition, AMaxLength - done);
      std::memcpy(ABuffer + done, header + FPosition, static_cast<size_t>(n));
      done += n;
      FPosition += n;
      continue;
    }
    const qint64 rowBytes = static_cast<qint64>(FWidth) * 4;
    const qint64 inPixels = FPosition - kWrittenHeaderSize;
    const int fileRow = static_cast<int>(inPixels / rowBytes);
    const qint64 inRow = inPixels % rowBytes;
    if (fileRow != FRowInBuffer) {
      FPixels.resize(static_cast<size_t>(FWidth));
      // Rows are stored bottom up.
      FRow(FHeight - 1 - fileRow, FPixels.data());
      qToLittleEndian<quint32>(FPixels.data(), FWidth, FPixels.data());
      FRowInBuffer = fileRow;
    }
    const qint64 n = std::min(rowBytes - inRow, AMaxLength - done);
    std::memcpy(ABuffer + done, reinterpret_cast<const char*>(FPixels.data()) + inRow,
                static_cast<size_t>(n));
    done += n;
    FPosition += n;
  }
  return done;
}

QByteArray EncodeBmp32(const QImage& AImage) {
  const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
  TBmp32Writer writer(image.width(), image.height(), [&image](int AY, quint32* APixels) {
    std::memcpy(APixels, image.constScanLine(AY), static_cast<size_t>(image.width()) * 4);
  });
  QByteArray out(static_cast<qsizetype>(writer.Size()), Qt::Uninitialized);
  writer.Read(out.data(), out.size());
  return out;
}

// ---- reading ----------------------------------------------------------------------------------

TBmp32Reader::TBmp32Reader(THeaderCheck AHeader, TRowSink ARow)
    : FHeaderCheck(std::move(AHeader)), FRowSink(std::move(ARow)) {}

bool TBmp32Reader::Fail(const QString& AText) {
  if (!FFailed) FError = AText;
  FFailed = true;
  return false;
}

bool TBmp32Reader::ParseHeader(bool AAtEnd) {
  // Before the end only the first kFieldsEnd bytes are there; checks that need the file's length
  // wait for the end.
  const qint64 have = FHead.size();
  if (have < kFileHeaderSize + 40) return Fail(QStringLiteral("file too short for a BMP header"));
  const THeaderBytes hb(FHead);
  if (hb.Bytes[0] != 'B' || hb.Bytes[1] != 'M') return Fail(QStringLiteral("not a BMP file"));
  const quint32 offset = Get32(hb, 10);
  const quint32 headerSize = Get32(hb, 14);
  if (headerSize < 40 || (AAtEnd && kFileHeaderSize + static_cast<qint64>(headerSize) > have))
    return Fail(QStringLiteral("unsupported BMP header"));
  const qint32 width = static_cast<qint32>(Get32(hb, 18));
  const qint32 rawHeight = static_cast<qint32>(Get32(hb, 22));
  const quint16 planes = Get16(hb, 26);
  const quint16 bits = Get16(hb, 28);
  const quint32 compression = Get32(hb, 30);
  if (planes != 1 || bits != 32) return Fail(QStringLiteral("BMP is not 32 bits per pixel"));
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Fail(QStringLiteral("bad BMP size"));
  const bool bottomUp = rawHeight > 0;
  const qint32 height = bottomUp ? rawHeight : -rawHeight;
  if (static_cast<qint64>(width) * height > kMaxPixels) return Fail(QStringLiteral("BMP too large"));
  quint32 aMask = 0xFF000000u;
  if (compression == kBiBitfields) {
    // The masks follow a 40-byte header, or lie inside a V4/V5 header.
    const qint64 at = kFileHeaderSize + 40;
    if (at + 12 > have) return Fail(QStringLiteral("BMP masks missing"));
    const quint32 rMask = Get32(hb, at);
    const quint32 gMask = Get32(hb, at + 4);
    const quint32 bMask = Get32(hb, at + 8);
    aMask = (headerSize >= 56 && at + 16 <= have) ? Get32(hb, at + 12) : 0;
    if (rMask != 0x00FF0000u || gMask != 0x0000FF00u || bMask != 0x000000FFu ||
        (aMask != 0xFF000000u && aMask != 0))
      return Fail(QStringLiteral("unsupported BMP bit fields"));
  } else if (compression != kBiRgb) {
    return Fail(QStringLiteral("compressed BMP"));
  }
  FInfo.Width = width;
  FInfo.Height = height;
  FInfo.BottomUp = bottomUp;
  FInfo.HasAlpha = aMask != 0;
  FInfo.PixelOffset = offset;
  FHeaderEnd = kFileHeaderSize + static_cast<qint64>(headerSize);
  QString why;
  if (FHeaderCheck && !FHeaderCheck(FInfo, &why))
    return Fail(why.isEmpty() ? QStringLiteral("BMP refused") : why);
  FPixels.assign(static_cast<size_t>(width), 0u);
  FHeaderRead = true;
  // Rows may begin inside the bytes gathered so far.
  QByteArray head = std::exchange(FHead, QByteArray());
  if (offset < static_cast<quint64>(head.size()))
    TakePixels(head.constData() + offset, head.size() - static_cast<qint64>(offset));
  return true;
}

void TBmp32Reader::TakePixels(const char* AData, qint64 ASize) {
  const qint64 rowBytes = static_cast<qint64>(FInfo.Width) * 4;
  auto* row = reinterpret_cast<char*>(FPixels.data());
  while (ASize > 0 && FRowsDone < FInfo.Height) {
    const qint64 n = std::min(rowBytes - FRowFill, ASize);
    std::memcpy(row + FRowFill, AData, static_cast<size_t>(n));
    FRowFill += n;
    AData += n;
    ASize -= n;
    if (FRowFill < rowBytes) break;
    qFromLittleEndian<quint32>(FPixels.data(), FInfo.Width, FPixels.data());
    // Without an alpha channel the pixels are opaque.
    if (!FInfo.HasAlpha)
      for (quint32& v : FPixels) v |= 0xFF000000u;
    const qint64 y = FInfo.BottomUp ? FInfo.Height - 1 - FRowsDone : FRowsDone;
    if (FRowSink) FRowSink(static_cast<int>(y), FPixels.data());
    ++FRowsDone;
    FRowFill = 0;
  }
}

bool TBmp32Reader::Feed(const char* AData, qint64 ASize) {
  if (FFailed) return false;
  if (ASize <= 0) return true;
  const qint64 start = FTotal;
  FTotal += ASize;
  if (!FHeaderRead) {
    FHead.append(AData, static_cast<qsizetype>(ASize));
    if (FHead.size() < kFieldsEnd) return true;
    return ParseHeader(false);
  }
  // Skip whatever lies between the header and the rows.
  if (start < FInfo.PixelOffset) {
    const qint64 skip = std::min(ASize, FInfo.PixelOffset - start);
    AData += skip;
    ASize -= skip;
  }
  TakePixels(AData, ASize);
  return true;
}

bool TBmp32Reader::Finish() {
  if (FFailed) return false;
  if (!FHeaderRead && !ParseHeader(true)) return false;
  if (FRowsDone < FInfo.Height) return Fail(QStringLiteral("BMP pixel data cut short"));
  if (FTotal < FHeaderEnd) return Fail(QStringLiteral("unsupported BMP header"));
  return true;
}

std::optional<QImage> DecodeBmp32(const QByteArray& AData, QString* AError) {
  QImage image;
  TBmp32Reader reader(
      [&](const TBmp32Info& AInfo, QString* AWhy) {
        // The whole file is at hand: a short one is refused before the image is allocated.
        if (AInfo.PixelOffset + static_cast<qint64>(AInfo.Width) * AInfo.Height * 4 > AData.size()) {
          *AWhy = QStringLiteral("BMP pixel data cut short");
          return false;
        }
        image = QImage(AInfo.Width, AInfo.Height, QImage::Format_ARGB32);
        if (image.isNull()) {
          *AWhy = QStringLiteral("out of memory for BMP");
          return false;
        }
        return true;
      },
      [&](int AY, const quint32* APixels) {
        std::memcpy(image.scanLine(AY), APixels, static_cast<size_t>(image.width()) * 4);
      });
  reader.Feed(AData.constData(), AData.size());
  if (!reader.Finish()) return Fail(AError, reader.Error());
  return image;
}

}  // namespace sketra::bmp
