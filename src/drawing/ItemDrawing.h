#pragma once

#include <QPolygonF>

#include "platform/raster/TColor32.h"

class TBitmap32;
class TAffineTransformation;

namespace sketra::drawing {

// The shapes' and callouts' outline: the closed polygon stroked at AWidth with miter joins, butt ends
// and miter limit 4, filled in AColor (through ATransform when given).
void StrokeClosedOutline(TBitmap32& ABuffer, const QPolygonF& AOutline, int AWidth, TColor32 AColor,
                         const TAffineTransformation* ATransform = nullptr);

}  // namespace sketra::drawing
