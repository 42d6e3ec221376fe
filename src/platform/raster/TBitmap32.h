#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/raster/TColor32.h"
#include "platform/raster/TFloatRect.h"

class TAffineTransformation;
class TTouchedGroups;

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
  // A copy shares the pixels until either is written, and does not report where it is painted.
  TBitmap32(const TBitmap32& AOther) : FImage(AOther.FImage) {}
  TBitmap32(TBitmap32&& AOther) noexcept : FImage(std::move(AOther.FImage)) {}
  TBitmap32& operator=(const TBitmap32& AOther);
  TBitmap32& operator=(TBitmap32&& AOther) noexcept;
  ~TBitmap32() = default;

  // From now on, painting marks in ATouched where it may have changed pixels (null: nothing is
  // tracked); painting that cannot say where it draws marks that it does not know.
  void TrackTouches(TTouchedGroups* ATouched) { FTouched = ATouched; }
  TTouchedGroups* Touched() const { return FTouched; }
  void Touch(const QRect& AArea);

  // Resizes and clears to 0 (transparent).
  void SetSize(int AWidth, int AHeight);
  // Resizes and leaves the pixels as they come: for a writer about to set every one of them.
  void SetSizeForOverwrite(int AWidth, int AHeight);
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

  // The premultiplied image, for painters that draw into the bitmap: where touches are tracked, a
  // painter given it may have changed any pixel.
  QImage& Image();
  const QImage& Image() const { return FImage; }
  // The same for a writer that marks with Touch, or in Touched(), every pixel it changes.
  QImage& ImageForMarkedWrites() { return FImage; }

 private:
  QImage FImage;
  TTouchedGroups* FTouched = nullptr;
};
