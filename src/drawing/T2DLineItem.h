#pragma once

#include <QPolygonF>
#include <memory>
#include <vector>

#include "drawing/T2DDrawObject.h"
#include "drawing/TLinePoint.h"

// The pixel pen stroke a sheet reuses for every stroke: it collects points while the mouse moves and
// renders them; the sheet burns them into its tiles and empties it.
class T2DLineItem : public T2DDrawObject {
  SKETRA_MAPPED_CLASS(T2DLineItem)

 public:
  explicit T2DLineItem(T2DLayerBase* AOwner = nullptr);
  ~T2DLineItem() override;

  void DoDraw(int X, int Y) override;
  bool MouseSelect(int X, int Y) const override;
  void DrawFocusRect(TBitmap32& ABuffer) const override;
  using T2DDrawObject::DrawSizeGrip;
  void DrawSizeGrip(TBitmap32& ABuffer) const override;
  void Paint(TBitmap32& ABuffer) const override;

  void AddPoint(float X, float Y);
  void Clear();
  // The pending points, with their bounds widened by Thickness + 2.
  QPolygonF Prepare(int& MinX, int& MaxX, int& MinY, int& MaxY) const;
  void PaintWidthPreparePoints(TBitmap32& ABuffer, const QPolygonF& APoints) const;
  const TLinePoint* GetItems(int Index) const { return FPoints.at(static_cast<size_t>(Index)).get(); }
  int Count() const { return static_cast<int>(FPoints.size()); }

  // Serialisation view of the points: reading refills it with copies, writing appends.
  TLinePointList* GetPointList() const;
  void SetPointList(TLinePointList* AValue);

 private:
  class TPointListView;
  void PaintPoints(TBitmap32& ABuffer, const QPolygonF& APoints) const;

  std::vector<std::unique_ptr<TLinePoint>> FPoints;
  std::unique_ptr<TPointListView> FPointList;
};
