#include "drawing/T2DLineItem.h"

#include <limits>

#include "drawing/PenColorText.h"
#include "platform/raster/Polygons.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TFloatRect.h"

using namespace sketra::raster;
using namespace sketra::drawing;

// The same class on disk as TXdColleObjectList<TLinePoint>; filling it from JSON also appends the
// points to the stroke.
class T2DLineItem::TPointListView : public TLinePointList {
 public:
  explicit TPointListView(T2DLineItem* AOwner) : FOwner(AOwner) {}
  bool SetColleArrayJson(const TJsonValue* SuperArray) override {
    const bool ok = TLinePointList::SetColleArrayJson(SuperArray);
    for (TLinePoint* p : *this) FOwner->AddPoint(p->X(), p->Y());
    return ok;
  }

 private:
  T2DLineItem* FOwner;
};

T2DLineItem::T2DLineItem(T2DLayerBase* AOwner)
    : T2DDrawObject(AOwner), FPointList(std::make_unique<TPointListView>(this)) {}

T2DLineItem::~T2DLineItem() {
  Clear();
}

const TClassInfo& T2DLineItem::StaticClassInfo() {
  using C = T2DLineItem;
  TPropInfo points;
  points.Name = QStringLiteral("PointList");
  points.Key = PropertyKey(points.Name);
  points.Kind = TPropKind::Object;
  points.TypeName = TLinePointList::StaticClassName();
  points.GetObject = [](const TBaseObject& o) -> TBaseObject* {
    return static_cast<const C&>(o).GetPointList();
  };
  points.AdoptObject = [](TBaseObject& o, TBaseObject* v) {
    static_cast<C&>(o).SetPointList(sketra::mapping::CastHeld<TLinePointList>(v));
  };
  static const TClassInfo info = TClassInfo::Define<C, T2DDrawObject>({points});
  return info;
}

TLinePointList* T2DLineItem::GetPointList() const {
  FPointList->Clear();
  for (const auto& p : FPoints) FPointList->Add(std::make_unique<TLinePoint>(p->X(), p->Y()));
  return FPointList.get();
}

void T2DLineItem::SetPointList(TLinePointList* AValue) {
  if (AValue == nullptr || AValue == FPointList.get()) return;
  for (TLinePoint* p : *AValue) AddPoint(p->X(), p->Y());
  delete AValue;
}

void T2DLineItem::DoDraw(int X, int Y) {
  T2DDrawObject::DoDraw(X, Y);
  AddPoint(X, Y);
}

bool T2DLineItem::MouseSelect(int, int) const {
  return false;
}

void T2DLineItem::DrawFocusRect(TBitmap32&) const {}

void T2DLineItem::DrawSizeGrip(TBitmap32&) const {}

void T2DLineItem::AddPoint(float X, float Y) {
  FPoints.push_back(std::make_unique<TLinePoint>(X, Y));
}

void T2DLineItem::Clear() {
  FPoints.clear();
  FPointList->Clear();
}

QPolygonF T2DLineItem::Prepare(int& MinX, int& MaxX, int& MinY, int& MaxY) const {
  MinX = MinY = std::numeric_limits<int>::max();
  MaxX = MaxY = -std::numeric_limits<int>::max();
  QPolygonF out;
  if (FPoints.empty()) return out;
  out.reserve(static_cast<qsizetype>(FPoints.size()));
  for (const auto& p : FPoints) {
    if (MinX > p->X()) MinX = RoundEven(p->X());
    if (MaxX < p->X()) MaxX = RoundEven(p->X());
    if (MinY > p->Y()) MinY = RoundEven(p->Y());
    if (MaxY < p->Y()) MaxY = RoundEven(p->Y());
    out.append(QPointF(p->X(), p->Y()));
  }
  const int grow = Thickness() + 2;
  MinX -= grow;
  MinY -= grow;
  MaxX += grow;
  MaxY += grow;
  return out;
}

namespace {

// The points' outline 1 pixel wide (round joins and ends) stroked again at AThickness (round joins
// and ends, miter limit 4).
QPainterPath TwoPassStroke(const QPolygonF& APoints, double AThickness) {
  const QPainterPath thin = BuildPolyline(APoints, false, 1, TJoinStyle::Round, TEndStyle::Round);
  QPainterPath wide;
  for (const QPolygonF& outline : thin.toSubpathPolygons()) {
    wide.addPath(BuildPolyline(outline, false, AThickness, TJoinStyle::Round, TEndStyle::Round, 4));
  }
  return wide;
}

}  // namespace

void T2DLineItem::PaintPoints(TBitmap32& ABuffer, const QPolygonF& APoints) const {
  if (APoints.size() == 1) {
    // A lone point: the round dot the doubled stroke would give, about Thickness + 1 across.
    const QPointF c = APoints[0];
    PolygonFS(ABuffer, Circle(c.x(), c.y(), (Thickness() + 1) / 2.0, 50), ColorTextToColor32(PenColor()),
              TPolyFillMode::Winding);
    return;
  }
  // The shape is the 1-pixel outline of the points stroked again at the pen width (round joins and
  // ends), filled non-zero so that self-overlaps stay filled. Every point within Thickness / 2 of that
  // outline is within Thickness / 2 + 1/2 of the points, and the other way round, so one stroke of the
  // points at Thickness + 1 is the same shape, at a fraction of the cost of stroking every vertex of
  // the outline. Thinner than the outline, the pen could leave its inside empty: there the two strokes.
  const TColor32 color = ColorTextToColor32(PenColor());
  if (Thickness() >= 1) {
    PolygonFS(ABuffer, BuildPolyline(APoints, false, Thickness() + 1.0, TJoinStyle::Round, TEndStyle::Round),
              color, TPolyFillMode::Winding);
    return;
  }
  PolygonFS(ABuffer, TwoPassStroke(APoints, Thickness()), color, TPolyFillMode::Winding);
}

void T2DLineItem::Paint(TBitmap32& ABuffer) const {
  if (FPoints.empty()) return;
  QPolygonF pts;
  for (const auto& p : FPoints) pts.append(QPointF(p->X(), p->Y()));
  PaintPoints(ABuffer, pts);
}

void T2DLineItem::PaintWidthPreparePoints(TBitmap32& ABuffer, const QPolygonF& APoints) const {
  if (APoints.size() < 2 || ABuffer.Empty()) return;
  // The sheet flushes a stroke once per tile: only the runs of segments that come near this buffer
  // are built. A run is cut where the stroke is far outside, so its caps fall outside the buffer too.
  const double margin = Thickness() + 4;
  const QRectF near = QRectF(ABuffer.BoundsRect()).adjusted(-margin, -margin, margin, margin);
  QPolygonF run;
  auto flush = [&] {
    if (run.size() >= 2) PaintPoints(ABuffer, run);
    run.clear();
  };
  for (qsizetype i = 0; i + 1 < APoints.size(); ++i) {
    const QPointF a = APoints[i], b = APoints[i + 1];
    const QRectF seg = QRectF(a, b).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    if (seg.intersects(near)) {
      if (run.isEmpty()) run.append(a);
      run.append(b);
    } else {
      flush();
    }
  }
  flush();
}
