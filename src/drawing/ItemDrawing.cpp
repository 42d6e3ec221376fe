#include "drawing/ItemDrawing.h"

#include "platform/raster/Polygons.h"

namespace sketra::drawing {

void StrokeClosedOutline(TBitmap32& ABuffer, const QPolygonF& AOutline, int AWidth, TColor32 AColor,
                         const TAffineTransformation* ATransform) {
  if (AOutline.size() < 2 || AWidth <= 0) return;
  using namespace sketra::raster;
  // Filled non-zero: Qt's stroker emits overlapping pieces at sharp joins (the cloud's cusps), which
  // the even-odd rule would punch out; on a clean ring both rules fill the same pixels.
  MiterPolylineFS(ABuffer, AOutline, true, AWidth, AColor, TPolyFillMode::Winding, ATransform);
}

}  // namespace sketra::drawing
