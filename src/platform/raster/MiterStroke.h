#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <vector>

namespace sketra::raster {

// The outline of a pen of AWidth along straight segments with miter joins (cut off AMiterLimit times
// the width past the side lines) and butt ends, closed when AClosed, as Qt's path stroker makes it edge
// for edge: the same pieces overlap the same way, so a non-zero fill covers the same pixels. Its
// stroker spends most of its time on generality that polylines do not need.
QPainterPath StrokeMiterButt(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit);

// The same outline as rings of points, each closed by the fill, for filling it with no path between.
struct TStrokeRings {
  std::vector<QPointF> Points;
  std::vector<int> Starts;     // where each ring starts in Points
  std::vector<QPointF> Input;  // the points as stroked, kept for their memory
};
void StrokeMiterButt(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit,
                     TStrokeRings& AOut);

}  // namespace sketra::raster
