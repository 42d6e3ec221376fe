#pragma once

#include <QString>
#include <QtGlobal>

class T2DDrawObjectItem;

namespace sketra::drawing {

// What an item read from a sheet, the clipboard or a file may hold. Real pictures are a few
// thousand pixels wide and strokes a few thousand points long; the limits lie far beyond that, yet
// keep every count the drawing code derives from them (scallops, arc points, stroke outlines) small
// and every product of them inside 64 bits.
inline constexpr qint64 MaxItemCoordinate = 1'000'000;
// Sizes, offsets and spans: the distance between two coordinates within the range.
inline constexpr qint64 MaxItemExtent = 2 * MaxItemCoordinate;
inline constexpr qint64 MaxStrokePoints = 100'000;
// The pen offers 1, 3 and 6 pixels; older tools and scripted sheets may use other widths.
inline constexpr qint64 MaxItemThickness = 100;

// Which stored field of the item, as read and before it is placed, lies outside the limits above
// (e.g. "Right 2147483647"); empty when the item is within them. NaN and infinities are outside.
// The angle is a whole number of degrees, so it is always finite.
QString ItemOutOfBounds(const T2DDrawObjectItem& AItem);
inline bool ItemWithinBounds(const T2DDrawObjectItem& AItem) {
  return ItemOutOfBounds(AItem).isEmpty();
}

}  // namespace sketra::drawing
