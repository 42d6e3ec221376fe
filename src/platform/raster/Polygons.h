#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

#include "platform/raster/TColor32.h"

class TBitmap32;
class TAffineTransformation;

enum class TJoinStyle { Miter, Round, Bevel };
enum class TEndStyle { Butt, Round, Square };
enum class TPolyFillMode { Alternate, Winding };  // even-odd, non-zero

// Polygon building and anti-aliased filling, the raster side of every stroke and shape.
namespace sketra::raster {

// The outline of a stroke along APoints (closed when AClosed): the area a pen of AWidth covers.
QPainterPath BuildPolyline(const QPolygonF& APoints, bool AClosed, double AWidth, TJoinStyle AJoin,
                           TEndStyle AEnd, double AMiterLimit = 4.0);
// The same along a dash pattern (lengths of dash, gap, dash, ... in pixels).
QPainterPath BuildDashedPolyline(const QPolygonF& APoints, bool AClosed, double AWidth,
                                 const QVector<double>& APattern, TJoinStyle AJoin, TEndStyle AEnd,
                                 double AMiterLimit = 4.0);
// An outline grown outward by ADelta round a closed polygon (joins as given): used for rounded
// corners.
QPainterPath GrowPolygon(const QPolygonF& APoints, double ADelta, TJoinStyle AJoin, double AMiterLimit = 4.0);
// A circle approximated by ASteps segments.
QPolygonF Circle(double cx, double cy, double r, int ASteps);

// Fills the area (anti-aliased, through the gamma table) in AColor, blended, optionally mapped through
// a transformation first.
void PolygonFS(TBitmap32& ABitmap, const QPainterPath& AArea, TColor32 AColor, TPolyFillMode AMode,
               const TAffineTransformation* ATransform = nullptr);
void PolygonFS(TBitmap32& ABitmap, const QPolygonF& APoints, TColor32 AColor, TPolyFillMode AMode,
               const TAffineTransformation* ATransform = nullptr);
// The same as PolygonFS of BuildPolyline with miter joins (limit 4) and butt ends, pixel for pixel, with
// no path between the stroke and the fill.
void MiterPolylineFS(TBitmap32& ABitmap, const QPolygonF& APoints, bool AClosed, double AWidth,
                     TColor32 AColor, TPolyFillMode AMode, const TAffineTransformation* ATransform = nullptr);
// The area through Qt's own anti-aliased filler, always: PolygonFS keeps it for curves.
void PolygonFSWithQt(TBitmap32& ABitmap, const QPainterPath& AArea, TColor32 AColor, TPolyFillMode AMode,
                     const TAffineTransformation* ATransform = nullptr);

}  // namespace sketra::raster
