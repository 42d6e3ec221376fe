// Painting cost of the drawing objects: a screenful of mixed vector items, and the flush of a pixel pen
// stroke into 64 x 64 tiles. Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DStraightItem.h"
#include "drawing/T2DTextFrameBaseItem.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace {

const std::vector<T2DDrawStyte> kKinds[] = {
    // 0: everything
    {DS_Rectangle, DS_RoundRect, DS_CloudRect, DS_Ellipse, DS_Straight, DS_Arrow, DS_Text, DS_ColorText,
     DS_TextRoundRect, DS_TextEllipse, DS_AffineLine},
    // 1: outlines only
    {DS_Rectangle, DS_RoundRect, DS_CloudRect, DS_Ellipse, DS_Straight, DS_Arrow, DS_AffineLine},
    // 2: text notes only
    {DS_Text, DS_ColorText, DS_TextRoundRect, DS_TextEllipse},
};

// Arg: 0 all kinds mixed, 1 outline shapes and lines only, 2 text notes only.
void BM_Paint1000MixedItems(benchmark::State& state) {
  const std::vector<T2DDrawStyte>& kinds = kKinds[state.range(0)];
  TLayerCollection view;
  std::vector<std::unique_ptr<T2DDrawObjectItem>> items;
  for (int i = 0; i < 1000; ++i) {
    const T2DDrawStyte kind = kinds[static_cast<size_t>(i) % kinds.size()];
    auto item = CreateDrawObjectItem(kind, &view);
    const float x = static_cast<float>((i * 97) % 1800), y = static_cast<float>((i * 53) % 1000);
    if (auto* pen = dynamic_cast<T2DAffineLineItem*>(item.get())) {
      for (int k = 0; k < 30; ++k) {
        pen->PointList()->Add(std::make_unique<TLinePoint>(x + k * 3, y + 20 * std::sin(k / 3.0f)));
      }
      pen->SetBaseWidth(100);
      pen->SetBaseHeight(50);
    }
    item->SetThickness(1 + i % 6);
    item->SetLocation({x, y, x + 100 + i % 50, y + 50 + i % 30});
    if (auto* t = dynamic_cast<T2DTextItem*>(item.get())) t->SetText(QStringLiteral("标注 note %1").arg(i));
    items.push_back(std::move(item));
  }
  TBitmap32 frame(1920, 1080);
  for (auto _ : state) {
    frame.Clear(0);
    view.Paint(frame);
    benchmark::DoNotOptimize(frame.Image().constBits());
  }
}
BENCHMARK(BM_Paint1000MixedItems)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PixelStrokeFlush500Points(benchmark::State& state) {
  T2DLineItem stroke;
  stroke.SetThickness(3);
  QPolygonF points;
  for (int i = 0; i < 500; ++i) points.append(QPointF(100 + i * 1.5, 300 + 80 * std::sin(i / 25.0)));
  constexpr int kTile = 64;
  std::vector<TBitmap32> tiles;
  for (auto _ : state) {
    for (const QPointF& p : points) stroke.AddPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
    int minX, maxX, minY, maxY;
    const QPolygonF pts = stroke.Prepare(minX, maxX, minY, maxY);
    tiles.clear();
    for (int ty = minY / kTile; ty <= maxY / kTile; ++ty) {
      for (int tx = minX / kTile; tx <= maxX / kTile; ++tx) {
        tiles.emplace_back(kTile, kTile);
        stroke.PaintWidthPreparePoints(tiles.back(), pts.translated(-tx * kTile, -ty * kTile));
      }
    }
    const float lastX = static_cast<float>(pts.last().x()), lastY = static_cast<float>(pts.last().y());
    stroke.Clear();
    stroke.AddPoint(lastX, lastY);
    benchmark::DoNotOptimize(tiles.data());
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_PixelStrokeFlush500Points)->Unit(benchmark::kMillisecond);

}  // namespace
