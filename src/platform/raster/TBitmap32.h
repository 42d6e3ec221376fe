#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/raster/TColor32.h"
#include "platform/raster/TFloatRect.h"

class TAffineTransformation;

enum class TTextFlag : int {
  WordBreak = 1,
  VCenter = 2,
  EditControl = 4,  // a partly visible last line is not drawn
};

// A 32-bit bitmap. Callers see straight ARGB (TColor32, 0 = empty pixel); pixels are held
// premultiplied, because Qt fills and composes premultiplied images several times faster.
class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

  // Resizes and clears to 0 (transparent).
  void SetSize(int AWidth, int AHeight);
  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
  QRect BoundsRect() const { return QRect(0, 0, Width(), Height()); }

  void Clear(TColor32 AColor = 0);
  // Outside the bitmap a read gives 0 and a write does nothing.
  TColor32 Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor32 AColor);  // stored as is, no blending
  void BlendPixel(int x, int y, TColor32 AColor);

  // A 1-pixel outline of the half-open rectangle written without blending.
  void FrameRectS(const TRect& r, TColor32 AColor);
  // Fills the half-open rectangle blending AColor over what is there.
  void FillRectTS(const TRect& r, TColor32 AColor);
  // Every pixel's alpha set to 255.
  void ResetAlpha();

  // ASrc blended over this bitmap with its top-left at (x, y).
  void Draw(int x, int y, const TBitmap32& ASrc);
  // ASrc blended through the transformation, with linear resampling when ALinear.
  void DrawTransformed(const TBitmap32& ASrc, const TAffineTransformation& ATransform, bool ALinear = true);
  // ASrc stretched into the destination rectangle, blended, linear resampling.
  void StretchDraw(const QRectF& ADest, const TBitmap32& ASrc);

  // Text in a rectangle, transparent background; APointSize at 96 dots per inch.
  void TextOut(const TRect& r, const QString& AText, const QString& AFontFamily, int APointSize,
               TColor32 AColor, int AFlags);

  // Any picture format Qt reads; false (bitmap unchanged) when the file cannot be decoded.
  bool LoadFromFile(const QString& AFileName);
  void Assign(const QImage& AImage);
  // Straight ARGB copy, for files and pixel tests.
  QImage ToImage() const;
  bool SaveToFile(const QString& AFileName) const;

  // The premultiplied image, for painters that draw into the bitmap.
  QImage& Image() { return FImage; }
  const QImage& Image() const { return FImage; }

 private:
  QImage FImage;
};
