#include "platform/raster/MiterStroke.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sketra::raster {
namespace {

// Below this a segment's ends count as one point, as Qt's stroker skips such segments.
bool Tiny(double dx, double dy) {
  return std::abs(dx) <= 1e-12 && std::abs(dy) <= 1e-12;
}

// Collects the outline's rings as they are made.
struct TRings {
  TStrokeRings& Out;
  void moveTo(const QPointF& p) const {
    Out.Starts.push_back(static_cast<int>(Out.Points.size()));
    Out.Points.push_back(p);
  }
  void lineTo(const QPointF& p) const { Out.Points.push_back(p); }
};

struct TSide {
  TRings Out;
  double HalfWidth;
  double Limit;  // how far a miter may reach past a side line's end

  // One side of the pen along APoints, the left one as they run (y down).
  void Run(const std::vector<QPointF>& APoints, bool AClosed, bool AMove) const {
    const size_t n = APoints.size();
    const QPointF start0 = APoints[0] + Normal(APoints[1] - APoints[0]);
    const QPointF end0 = APoints[1] + (start0 - APoints[0]);
    if (AMove) {
      Out.moveTo(start0);
    } else {
      Out.lineTo(start0);
    }
    QPointF start = start0;
    for (size_t i = 0; i + 1 < n; ++i) {
      const QPointF a = APoints[i];
      const QPointF b = APoints[i + 1];
      const QPointF end = b + (start - a);
      Out.lineTo(end);
      if (i + 2 < n) {
        const QPointF c = APoints[i + 2];
        const QPointF next = b + Normal(c - b);
        Join(b, start, end, next, c + (next - b));
        start = next;
      } else if (AClosed) {
        Join(b, start, end, start0, end0);
      }
    }
  }

  QPointF Normal(const QPointF& d) const {
    const double len = std::hypot(d.x(), d.y());
    return QPointF(d.y() / len * HalfWidth, -d.x() / len * HalfWidth);
  }

  // From the side line before the corner AAt (AStart to AEnd) to the one after it (ANext to AFar).
  void Join(const QPointF& AAt, const QPointF& AStart, const QPointF& AEnd, const QPointF& ANext,
            const QPointF& AFar) const {
    const QPointF d1 = AEnd - AStart;
    const QPointF d2 = AFar - ANext;
    // Straight on: Qt lets the side lines meet when their ends are fuzzily one point.
    if (ANext == AEnd) return;
    const double cross = d1.x() * d2.y() - d1.y() * d2.x();
    const double dot = d1.x() * d2.x() + d1.y() * d2.y();
    // Straight back, to Qt's fuzzy angle in degrees: both sides get the cut miter.
    const bool back =
        dot < 0 &&
        cross * cross <= 1e-18 * (d1.x() * d1.x() + d1.y() * d1.y()) * (d2.x() * d2.x() + d2.y() * d2.y()) &&
        qFuzzyCompare(QLineF(AStart, AEnd).angleTo(QLineF(ANext, AFar)), 180.0);
    if (cross < 0 && !back) {
      // The inner side turns about the corner itself.
      Out.lineTo(AAt);
      Out.lineTo(ANext);
      return;
    }
    if (cross > 0 && !back) {
      const QPointF b = ANext - AFar;
      const QPointF c = AStart - ANext;
      const double t = (b.y() * c.x() - b.x() * c.y()) * (1.0 / (d1.y() * b.x() - d1.x() * b.y()));
      const QPointF tip = AStart + d1 * t;
      const QPointF reach = tip - AEnd;
      if (reach.x() * reach.x() + reach.y() * reach.y() <= Limit * Limit) {
        Out.lineTo(tip);
        Out.lineTo(ANext);
        return;
      }
    }
    // Too sharp, or turning straight back: the miter cut square across.
    Out.lineTo(AEnd + d1 / std::hypot(d1.x(), d1.y()) * Limit);
    Out.lineTo(ANext - d2 / std::hypot(d2.x(), d2.y()) * Limit);
    Out.lineTo(ANext);
  }
};

}  // namespace

void StrokeMiterButt(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit,
                     TStrokeRings& AOut) {
  AOut.Points.clear();
  AOut.Starts.clear();
  if (APoints.isEmpty()) return;
  // The points as a path keeps them: fuzzily repeated ones dropped, closed back to the exact start.
  std::vector<QPointF>& pts = AOut.Input;
  pts.clear();
  pts.reserve(static_cast<size_t>(APoints.size()) + 1);
  pts.push_back(APoints[0]);
  for (qsizetype i = 1; i < APoints.size(); ++i) {
    if (!(APoints[i] == pts.back())) pts.push_back(APoints[i]);
  }
  const QPointF first = pts.front();
  if (AClosed && (pts.back().x() != first.x() || pts.back().y() != first.y())) pts.push_back(first);
  // Then as the stroker sees them: segments too short to have a direction dropped.
  size_t kept = 1;
  for (size_t i = 1; i < pts.size(); ++i) {
    if (!Tiny(pts[i].x() - pts[kept - 1].x(), pts[i].y() - pts[kept - 1].y())) pts[kept++] = pts[i];
  }
  pts.resize(kept);
  if (pts.size() < 2) return;
  // A path that comes back to its exact start is a ring, however it was made.
  const bool closed = pts.size() > 2 && pts.back().x() == first.x() && pts.back().y() == first.y();

  const double width = std::max(0.01, AWidth);
  const TSide side{TRings{AOut}, width / 2, AMiterLimit * width};
  AOut.Points.reserve(pts.size() * 6 + 4);
  side.Run(pts, closed, true);
  std::reverse(pts.begin(), pts.end());
  side.Run(pts, closed, closed);
  if (!closed) AOut.Points.push_back(AOut.Points.front());  // the butt at the start
}

QPainterPath StrokeMiterButt(const QPolygonF& APoints, bool AClosed, double AWidth, double AMiterLimit) {
  thread_local TStrokeRings rings;
  StrokeMiterButt(APoints, AClosed, AWidth, AMiterLimit, rings);
  QPainterPath out;
  out.reserve(static_cast<int>(rings.Points.size()));
  for (size_t r = 0; r < rings.Starts.size(); ++r) {
    const size_t from = static_cast<size_t>(rings.Starts[r]);
    const size_t to =
        r + 1 < rings.Starts.size() ? static_cast<size_t>(rings.Starts[r + 1]) : rings.Points.size();
    out.moveTo(rings.Points[from]);
    for (size_t i = from + 1; i < to; ++i) out.lineTo(rings.Points[i]);
  }
  out.setFillRule(Qt::WindingFill);
  return out;
}

}  // namespace sketra::raster
