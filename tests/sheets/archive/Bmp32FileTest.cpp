#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <vector>

#include "sheets/archive/Bmp32File.h"

namespace {

QImage Sample() {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(0);
  image.setPixel(0, 0, 0xFF112233u);
  image.setPixel(4, 2, 0x80FF0000u);
  image.setPixel(2, 1, 0x01020304u);
  return image;
}

TEST(Bmp32FileTest, RoundTripKeepsStraightArgbAndEmptyPixels) {
  const QByteArray bytes = sketra::bmp::EncodeBmp32(Sample());
  EXPECT_EQ(bytes.size(), 14 + 108 + 5 * 3 * 4);
  const auto back = sketra::bmp::DecodeBmp32(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Sample());
}

TEST(Bmp32FileTest, AnotherReaderSeesTheSamePixelsWithAlpha) {
  QByteArray bytes = sketra::bmp::EncodeBmp32(Sample());
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "bmp");
  const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(image.pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(image.pixel(4, 2), 0x80FF0000u);
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

TEST(Bmp32FileTest, RefusesWhatIsNotA32BitBmp) {
  const QByteArray good = sketra::bmp::EncodeBmp32(Sample());
  QByteArray bits24 = good;
  bits24[28] = 24;
  QByteArray negativeWidth = good;
  negativeWidth[21] = static_cast<char>(0x80);
  QByteArray compressed = good;
  compressed[30] = 1;
  QImage rgb(4, 4, QImage::Format_RGB888);
  rgb.fill(Qt::red);
  QByteArray qtBmp;
  QBuffer buffer(&qtBmp);
  buffer.open(QIODevice::WriteOnly);
  rgb.save(&buffer, "BMP");
  for (const QByteArray& bad :
       {QByteArray(), QByteArray("BM"), QByteArray("PNG garbage garbage garbage garbage garbage garbage"),
        good.left(good.size() - 1), bits24, negativeWidth, compressed, qtBmp}) {
    QString why;
    EXPECT_FALSE(sketra::bmp::DecodeBmp32(bad, &why));
    EXPECT_FALSE(why.isEmpty());
  }
}

// A BMP as other writers lay it out: a 40-byte header, the bit-field masks after it when
// ABitfields (so that the rows begin 66 bytes in, before the last header field the reader needs),
// AGap bytes between header and rows, rows top-down when ATopDown.
QByteArray OtherBmp(const QImage& AImage, bool ABitfields, int AGap, bool ATopDown) {
  const int w = AImage.width();
  const int h = AImage.height();
  const int offset = 14 + 40 + (ABitfields ? 12 : 0) + AGap;
  QByteArray out(offset, '\0');
  auto put32 = [&out](int AAt, quint32 AValue) { qToLittleEndian(AValue, out.data() + AAt); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<quint32>(offset + w * h * 4));
  put32(10, static_cast<quint32>(offset));
  put32(14, 40);
  put32(18, static_cast<quint32>(w));
  put32(22, static_cast<quint32>(ATopDown ? -h : h));
  qToLittleEndian<quint16>(1, out.data() + 26);
  qToLittleEndian<quint16>(32, out.data() + 28);
  put32(30, ABitfields ? 3 : 0);
  if (ABitfields) {
    put32(54, 0x00FF0000u);
    put32(58, 0x0000FF00u);
    put32(62, 0x000000FFu);
  }
  for (int i = 0; i < h; ++i) {
    const int y = ATopDown ? i : h - 1 - i;
    for (int x = 0; x < w; ++x) {
      char px[4];
      qToLittleEndian<quint32>(AImage.pixel(x, y), px);
      out.append(px, 4);
    }
  }
  return out;
}

struct TStreamed {
  bool Ok = false;
  QString Error;
  QImage Image;
  int HeaderChecks = 0;
};

// Reads AData handed over in pieces of APiece bytes.
TStreamed ReadInPieces(const QByteArray& AData, qint64 APiece) {
  TStreamed result;
  sketra::bmp::TBmp32Reader reader(
      [&result](const sketra::bmp::TBmp32Info& AInfo, QString*) {
        ++result.HeaderChecks;
        result.Image = QImage(AInfo.Width, AInfo.Height, QImage::Format_ARGB32);
        result.Image.fill(0x12345678u);  // rows not delivered show up
        return true;
      },
      [&result](int AY, const quint32* APixels) {
        std::copy_n(APixels, result.Image.width(), reinterpret_cast<quint32*>(result.Image.scanLine(AY)));
      });
  for (qint64 at = 0; at < AData.size(); at += APiece)
    reader.Feed(AData.constData() + at, std::min(APiece, AData.size() - at));
  result.Ok = reader.Finish();
  result.Error = reader.Error();
  return result;
}

// Bit fields without an alpha mask make every pixel opaque.
QImage Opaque(const QImage& AImage) {
  QImage out = AImage;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, out.pixel(x, y) | 0xFF000000u);
  return out;
}

TEST(Bmp32FileTest, PiecesOfAnySizeReadAsTheWholeFile) {
  QImage one(1, 1, QImage::Format_ARGB32);
  one.fill(0x00445566u);
  const struct {
    const char* Name;
    QByteArray Data;
    QImage Expected;
  } cases[] = {
      {"our own", sketra::bmp::EncodeBmp32(Sample()), Sample()},
      {"40-byte header with masks", OtherBmp(Sample(), true, 0, false), Opaque(Sample())},
      // Plain 32-bit rows keep their fourth byte as alpha.
      {"plain, shorter than the header fields", OtherBmp(one, false, 0, false), one},
      {"top-down with a gap before the rows", OtherBmp(Sample(), false, 37, true), Sample()},
  };
  for (const auto& c : cases) {
    const QImage& expected = c.Expected;
    const auto whole = sketra::bmp::DecodeBmp32(c.Data);
    ASSERT_TRUE(whole) << c.Name;
    EXPECT_EQ(*whole, expected) << c.Name;
    for (qint64 piece : {1, 3, 13, 66, 70, 71, 122, 4096}) {
      const TStreamed streamed = ReadInPieces(c.Data, piece);
      EXPECT_TRUE(streamed.Ok) << c.Name << " piece " << piece << " " << streamed.Error.toStdString();
      EXPECT_EQ(streamed.HeaderChecks, 1);
      EXPECT_EQ(streamed.Image, expected) << c.Name << " piece " << piece;
    }
  }
}

TEST(Bmp32FileTest, DataCutShortInPiecesIsRefused) {
  const QByteArray good = sketra::bmp::EncodeBmp32(Sample());
  for (qsizetype keep : {qsizetype{0}, qsizetype{10}, qsizetype{60}, qsizetype{121},
                         qsizetype{122 + 5 * 4 + 2}, good.size() - 1}) {
    for (qint64 piece : {1, 64, 4096}) {
      const TStreamed streamed = ReadInPieces(good.left(keep), piece);
      EXPECT_FALSE(streamed.Ok) << keep;
      EXPECT_FALSE(streamed.Error.isEmpty()) << keep;
    }
  }
}

TEST(Bmp32FileTest, ARefusedHeaderStopsBeforeAnyRow) {
  const QByteArray good = sketra::bmp::EncodeBmp32(Sample());
  int rows = 0;
  sketra::bmp::TBmp32Reader reader(
      [](const sketra::bmp::TBmp32Info& AInfo, QString* AWhy) {
        EXPECT_EQ(AInfo.Width, 5);
        EXPECT_EQ(AInfo.Height, 3);
        *AWhy = QStringLiteral("not the tile's size");
        return false;
      },
      [&rows](int, const quint32*) { ++rows; });
  EXPECT_FALSE(reader.Feed(good.constData(), good.size()));
  EXPECT_FALSE(reader.Feed(good.constData(), good.size()));
  EXPECT_FALSE(reader.Finish());
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(reader.Error(), QStringLiteral("not the tile's size"));
}

TEST(Bmp32FileTest, WriterGivesTheSameBytesWhateverThePieceSize) {
  QImage image(70, 3, QImage::Format_ARGB32);  // a row of 280 bytes, more than one piece
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x, y * 80, 7, (x * 3 + y) & 0xFF));
  const QByteArray whole = sketra::bmp::EncodeBmp32(image);
  ASSERT_EQ(whole.size(), 122 + 70 * 3 * 4);
  // Bottom row first, little-endian straight ARGB.
  EXPECT_EQ(qFromLittleEndian<quint32>(whole.constData() + 122), image.pixel(0, 2));
  EXPECT_EQ(qFromLittleEndian<quint32>(whole.constData() + whole.size() - 4), image.pixel(69, 0));
  std::vector<int> asked;
  sketra::bmp::TBmp32Writer writer(image.width(), image.height(), [&](int AY, quint32* APixels) {
    asked.push_back(AY);
    for (int x = 0; x < image.width(); ++x) APixels[x] = image.pixel(x, AY);
  });
  ASSERT_EQ(writer.Size(), whole.size());
  for (qint64 piece : {1, 5, 122, 123, 280, 100000}) {
    writer.Rewind();
    asked.clear();
    QByteArray out;
    char buffer[100000];
    for (qint64 n; (n = writer.Read(buffer, piece)) > 0;) {
      EXPECT_LE(n, piece);
      out.append(buffer, static_cast<qsizetype>(n));
    }
    EXPECT_EQ(out, whole) << piece;
    // Each row is made once per pass, bottom first.
    EXPECT_EQ(asked, (std::vector<int>{2, 1, 0})) << piece;
  }
}

}  // namespace
