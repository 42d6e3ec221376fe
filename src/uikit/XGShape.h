#ifndef SKETRA_UIKIT_XGSHAPE_H_
#define SKETRA_UIKIT_XGSHAPE_H_

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QString>

class QPainter;

// Colours of the kit are written as $BBGGRR numbers (blue in the high byte), as the skin's palette is
// written down; this turns one into a QColor.
inline QColor XGColor(unsigned bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

enum TRadiusType { RT_TopLeft = 1, RT_TopRight = 2, RT_RightBottom = 4, RT_LeftBottom = 8 };
using TRadiusTypes = unsigned;
constexpr TRadiusTypes RT_All = RT_TopLeft | RT_TopRight | RT_RightBottom | RT_LeftBottom;

enum TLineRect { LR_Left = 1, LR_Right = 2, LR_Top = 4, LR_Bottom = 8 };
using TLineRects = unsigned;
constexpr TLineRects LR_All = LR_Left | LR_Right | LR_Top | LR_Bottom;

enum TXGDirection { tdVertical, tdHorizontal };

// The control's outline: the rectangle with each corner named in `types` cut by a diagonal `radius`
// pixels long along both sides (up to eight points).
QPolygonF XGShapePolygon(const QRect& rect, int radius, TRadiusTypes types);

// Fills that outline.
void XGFillShape(QPainter& p, const QRect& rect, int radius, TRadiusTypes types, const QColor& color);

// One-pixel frame along the same outline with corner cut radius - 1; `lines` picks the straight sides,
// the diagonals are always drawn. Nothing is drawn when `draw` is false.
void XGDrawFrame(QPainter& p, const QRect& rect, int radius, TRadiusTypes types, TLineRects lines,
                 const QColor& color, bool draw = true);

// Loads a picture of the skin; a missing or broken file gives a null image (an empty picture is no
// error anywhere in the kit). "name@2x.png" beside the file is used on high-density screens.
QImage XGLoadPicture(const QString& fileName);

// Size of a picture in device-independent pixels (0 x 0 for an empty one).
QSize XGPictureSize(const QImage& img);

#endif  // SKETRA_UIKIT_XGSHAPE_H_
