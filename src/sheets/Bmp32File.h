#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// 32-bit BMP files with alpha, as the ink tiles are stored. Qt writes BMP as 24-bit without alpha, so
// the format is written here: a BITMAPV4HEADER with bit-field masks (A 0xFF000000, R 0x00FF0000,
// G 0x0000FF00, B 0x000000FF), rows bottom up, straight ARGB, so that any BMP reader shows it.
namespace sketra::bmp {

// AImage in straight ARGB (QImage::Format_ARGB32 or convertible).
QByteArray EncodeBmp32(const QImage& AImage);

// Reads a 32-bit BMP (BITMAPINFOHEADER or later; plain or the standard bit fields; either row order)
// into a straight ARGB image. Anything else, or a file cut short, gives nothing and a reason.
std::optional<QImage> DecodeBmp32(const QByteArray& AData, QString* AError = nullptr);

}  // namespace sketra::bmp
