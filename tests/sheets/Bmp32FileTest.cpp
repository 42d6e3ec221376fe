#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>

#include "sheets/Bmp32File.h"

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

}  // namespace
