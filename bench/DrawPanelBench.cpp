// Painting a full-screen drawing view: a 1920 x 1080 view over a picture of the same size with 20
// sheets, each with its wash, a pen stroke and a few shapes. Three cases: a full composite (after a
// change to the layers), a pen point (its flush plus the composite) and a hover of the eraser, which
// only redraws the front over the cached composite. Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DLineItem.h"
#include "sheets/TSketraLayer.h"

namespace {

struct TBusyView {
  QTemporaryDir Dir;
  std::unique_ptr<T2DDrawPanel> Panel = std::make_unique<T2DDrawPanel>();
  TBitmap32 View;
  quint32 Tick = 1000;

  TBusyView() {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(0xFFE8E0D0u);
    const QString file = Dir.filePath(QStringLiteral("picture.png"));
    picture.save(file, "PNG");
    Panel->SetViewSize(1920, 1080);
    Panel->LoadPicture(file);
    Panel->TickCount = [this] { return Tick; };
    Panel->SetProjectString(QStringLiteral("Harbour plan 2"));
    Panel->SetInited();
    for (int i = 0; i < 20; ++i) {
      Panel->Create2DLayer(0x20000000u | static_cast<quint32>(0x102030 * (i + 1) & 0xFFFFFF));
      Panel->SetDrawStyte(DS_Pen);
      const int y = 40 + i * 50;
      Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, y);
      for (int x = 120; x < 1800; x += 40) {
        Tick += 10;
        Panel->MouseMove(ssLeft, x, y + (x / 40 % 2) * 20);
      }
      Panel->MouseUp(TMouseButton::mbLeft, 0, 1800, y);
      for (int k = 0; k < 3; ++k) {
        Panel->SetDrawStyte(k == 1 ? DS_Ellipse : DS_Rectangle);
        const int x = 200 + k * 500 + i * 20;
        Panel->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
        Panel->MouseMove(ssLeft, x + 150, y + 80);
        Panel->MouseUp(TMouseButton::mbLeft, 0, x + 150, y + 80);
      }
    }
    Panel->ClearSelection();
    Panel->PaintView(View);
  }
};

void BM_PaintViewComposite(benchmark::State& state) {
  TBusyView busy;
  for (auto _ : state) {
    busy.Panel->RepaintView();
    busy.Panel->PaintView(busy.View);
    benchmark::DoNotOptimize(busy.View.Pixel(960, 540));
  }
  state.counters["sheets"] = busy.Panel->PaperLayerList().Count();
}
BENCHMARK(BM_PaintViewComposite)->Unit(benchmark::kMillisecond);

void BM_PaintViewPenPoint(benchmark::State& state) {
  TBusyView busy;
  busy.Panel->SetDrawStyte(DS_Pen);
  busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
  int x = 100;
  for (auto _ : state) {
    busy.Tick += 10;
    x = x >= 1800 ? 100 : x + 3;
    busy.Panel->MouseMove(ssLeft, x, 500 + x % 7);
    busy.Panel->PaintView(busy.View);
    benchmark::DoNotOptimize(busy.View.Pixel(x, 500));
  }
  busy.Panel->MouseUp(TMouseButton::mbLeft, 0, x, 500);
}
BENCHMARK(BM_PaintViewPenPoint)->Unit(benchmark::kMillisecond);

void BM_PaintViewEraserHover(benchmark::State& state) {
  TBusyView busy;
  busy.Panel->SetDrawStyte(DS_Eraser);
  busy.Panel->ViewMouseEnter();
  int x = 100;
  for (auto _ : state) {
    x = x >= 1800 ? 100 : x + 3;
    busy.Panel->MouseMove(0, x, 500);
    busy.Panel->PaintView(busy.View);
    benchmark::DoNotOptimize(busy.View.Pixel(x, 500));
  }
  state.counters["composites"] = busy.Panel->CompositeCount();
}
BENCHMARK(BM_PaintViewEraserHover)->Unit(benchmark::kMillisecond);

}  // namespace
