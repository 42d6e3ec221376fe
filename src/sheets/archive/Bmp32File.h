#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// 32-bit BMP files with alpha, as the ink tiles are stored. Qt writes BMP as 24-bit without alpha, so
// the format is written here: a BITMAPV4HEADER with bit-field masks (A 0xFF000000, R 0x00FF0000,
// G 0x0000FF00, B 0x000000FF), rows bottom up, straight ARGB, so that any BMP reader shows it.
namespace sketra::bmp {

// AImage in straight ARGB (QImage::Format_ARGB32 or convertible).
QByteArray EncodeBmp32(const QImage& AImage);

// Reads a 32-bit BMP (BITMAPINFOHEADER or later; plain or the standard bit fields; either row order)
// into a straight ARGB image. Anything else, or a file cut short, gives nothing and a reason.
std::optional<QImage> DecodeBmp32(const QByteArray& AData, QString* AError = nullptr);

// Produces the bytes of the file EncodeBmp32 writes, a piece at a time, asking for one row of
// straight ARGB pixels at a time (bottom row first), so that a large picture is never held whole.
class TBmp32Writer {
 public:
  // ARow(Y, Pixels) fills Width pixels of row Y (0 = top).
  using TRowSource = std::function<void(int AY, quint32* APixels)>;

  TBmp32Writer(int AWidth, int AHeight, TRowSource ARow);

  qint64 Size() const { return FSize; }
  // Starts again at the first byte.
  void Rewind();
  // Copies up to AMaxLength further bytes into ABuffer; 0 at the end.
  qint64 Read(char* ABuffer, qint64 AMaxLength);

 private:
  int FWidth;
  int FHeight;
  TRowSource FRow;
  qint64 FSize;
  qint64 FPosition = 0;
  int FRowInBuffer = -1;         // file row (0 = first stored, the bottom one) now in FPixels
  std::vector<quint32> FPixels;  // the row at hand, already in file byte order
};

// What a BMP header says about the picture.
struct TBmp32Info {
  int Width = 0;
  int Height = 0;
  bool BottomUp = true;
  bool HasAlpha = true;
  qint64 PixelOffset = 0;  // where the rows begin in the file
};

// Reads a 32-bit BMP from pieces as they come: checks the header as soon as it is there, then hands
// over one row at a time, so that only a row is held. Accepts exactly what DecodeBmp32 accepts.
class TBmp32Reader {
 public:
  // Sees the header before any row; false refuses the picture (AError says why) and stops reading.
  using THeaderCheck = std::function<bool(const TBmp32Info& AInfo, QString* AError)>;
  // One row in straight ARGB, Y counted from the top; rows come in file order.
  using TRowSink = std::function<void(int AY, const quint32* APixels)>;

  TBmp32Reader(THeaderCheck AHeader, TRowSink ARow);

  // False once the data has been refused; further pieces are then ignored.
  bool Feed(const char* AData, qint64 ASize);
  // The data has ended: true when the whole picture was read.
  bool Finish();
  bool Failed() const { return FFailed; }
  QString Error() const { return FError; }

 private:
  bool ParseHeader(bool AAtEnd);
  bool Fail(const QString& AText);
  void TakePixels(const char* AData, qint64 ASize);

  THeaderCheck FHeaderCheck;
  TRowSink FRowSink;
  bool FFailed = false;
  QString FError;
  QByteArray FHead;  // the first bytes, until the header is read
  bool FHeaderRead = false;
  TBmp32Info FInfo;
  qint64 FTotal = 0;      // bytes seen so far
  qint64 FHeaderEnd = 0;  // the file must be at least this long
  qint64 FRowsDone = 0;
  qint64 FRowFill = 0;  // bytes of the next row already there
  std::vector<quint32> FPixels;
};

}  // namespace sketra::bmp
