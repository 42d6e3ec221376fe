// The drawing view at screen speed: a 1920 x 1080 view over a 4000 x 3000 picture with 20 sheets, each
// with ink and 100 items (2 000 items). Each case is timed and also reported as a ratio to a raw limit
// measured on images of the same size in the same run, so that the figures mean the same on a slower
// or a faster machine:
//   Limit_Composite20  20 full-view translucent layers drawn with QPainter over an opaque view;
//   Limit_FrameCopy    one full-view frame copied;
//   Limit_Rect64       a 64-pixel square drawn through 20 layers.
// The counter `ratio` is the case's processor time divided by its limit, `target` the ratio it should
// stay under.
// Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DLineItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetHistory.h"
#include "sheets/TSketraLayer.h"

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr int kSheets = 20;
constexpr int kItemsPerSheet = 100;

// The processor time of the whole process (Qt may hand large fills to its threads), in seconds: the
// machines these run on are shared, and wall time there measures the neighbours as much as the code.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs AWork for about 0.3 s of processor time and returns the best time of one run in seconds.
template <typename F>
double BestTime(F&& AWork) {
  double best = 1e9;
  const double end = CpuSeconds() + 0.3;
  int runs = 0;
  while (runs < 3 || CpuSeconds() < end) {
    const double t0 = CpuSeconds();
    AWork();
    best = std::min(best, CpuSeconds() - t0);
    ++runs;
  }
  return best;
}

// The raw limits, on images the size of the view.
struct TLimits {
  double Composite20 = 0;
  double FrameCopy = 0;
  double Rect64 = 0;

  static const TLimits& Get() {
    static const TLimits limits = Measure();
    return limits;
  }

  static TLimits Measure() {
    QImage target(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFE8E0D0u);
    QImage copy(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<QImage> layers;
    for (int i = 0; i < kSheets; ++i) {
      QImage layer(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
      layer.fill(qPremultiply(qRgba(20 * i, 100, 200 - 5 * i, 40)));
      layers.push_back(std::move(layer));
    }
    TLimits l;
    l.Composite20 = BestTime([&] {
      QPainter p(&target);
      for (const QImage& layer : layers) p.drawImage(0, 0, layer);
    });
    l.FrameCopy = BestTime([&] {
      std::memcpy(copy.bits(), target.constBits(), static_cast<size_t>(target.sizeInBytes()));
      benchmark::DoNotOptimize(copy.constBits());
    });
    const QRect square(900, 500, 64, 64);
    l.Rect64 = BestTime([&] {
      QPainter p(&target);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(square.topLeft(), copy, square);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      for (const QImage& layer : layers) p.drawImage(square.topLeft(), layer, square);
    });
    return l;
  }
};

// Times the loop body itself and reports the ratio to ALimit (seconds).
class TRatio {
 public:
  TRatio(benchmark::State& AState, double ALimit, double ATarget)
      : FState(AState), FLimit(ALimit), FTarget(ATarget) {}
  ~TRatio() {
    const double perRun = FRuns > 0 ? FTotal / FRuns : 0;
    FState.counters["ratio"] = FLimit > 0 ? perRun / FLimit : 0;
    FState.counters["target"] = FTarget;
    FState.counters["limit_ms"] = FLimit * 1000;
    // The best run: on a shared machine the least disturbed by the neighbours.
    FState.counters["best_ms"] = FRuns > 0 ? FBest * 1000 : 0;
  }
  template <typename F>
  void Time(F&& AWork) {
    const double t0 = CpuSeconds();
    AWork();
    const double t = CpuSeconds() - t0;
    FTotal += t;
    FBest = std::min(FBest, t);
    ++FRuns;
  }

 private:
  benchmark::State& FState;
  double FLimit;
  double FTarget;
  double FTotal = 0;
  double FBest = 1e9;
  int FRuns = 0;
};

// The scene: sheets with strokes across the picture and a mix of shapes spread over it; the last sheet
// is current, the view is centred at 100 %.
struct TBusyView {
  QTemporaryDir Dir;
  std::unique_ptr<T2DDrawPanel> Panel = std::make_unique<T2DDrawPanel>();
  TBitmap32 View;
  quint32 Tick = 1000;

  TBusyView() {
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y) {
      auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
      for (int x = 0; x < kPictureWidth; ++x)
        row[x] = 0xFF000000u | (((x / 50 % 2) ? 0xE8E0D0u : 0xD8D0C0u) ^ static_cast<quint32>(y & 7));
    }
    const QString file = Dir.filePath(QStringLiteral("picture.bmp"));
    picture.save(file, "BMP");
    Panel->SetViewSize(kViewWidth, kViewHeight);
    Panel->LoadPicture(file);
    Panel->TickCount = [this] { return Tick; };
    Panel->SetProjectString(QStringLiteral("Harbour plan 2"));
    Panel->SetInited();
    const T2DDrawStyte kinds[] = {DS_Rectangle, DS_Ellipse,  DS_RoundRect,
                                  DS_CloudRect, DS_Straight, DS_Arrow};
    unsigned seed = 12345;
    auto next = [&seed](int AMax) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<unsigned>(AMax));
    };
    for (int i = 0; i < kSheets; ++i) {
      TSketraLayer* sheet =
          Panel->Create2DLayer(0x20000000u | static_cast<quint32>(0x102030 * (i + 1) & 0xFFFFFF));
      // Ink: four long strokes across the picture.
      for (int s = 0; s < 4; ++s) {
        T2DLineItem* line = sheet->DrawLineObject();
        line->Clear();
        line->SetCurPenStyte();
        const int y = next(kPictureHeight);
        for (int x = 0; x < kPictureWidth; x += 40)
          line->AddPoint(static_cast<float>(x), static_cast<float>(y + (x / 40 % 2) * 30));
        sheet->SetLineDirty(true);
        sheet->FlushLine();
        line->Clear();
      }
      for (int k = 0; k < kItemsPerSheet; ++k) {
        T2DDrawObjectItem* item = sheet->CreateDrawObject(kinds[static_cast<size_t>(k) % std::size(kinds)]);
        const auto x = static_cast<TFloat>(next(kPictureWidth - 200));
        const auto y = static_cast<TFloat>(next(kPictureHeight - 120));
        item->SetLocation(TFloatRect{x, y, x + 40 + static_cast<TFloat>(next(160)),
                                     y + 30 + static_cast<TFloat>(next(90))});
      }
    }
    Panel->SetDrawStyte(DS_Move);
    Panel->ClearSelection();
    // SKETRA_BENCH_WASH=PERCENT: the washes' strength the view shows them at (100 when unset).
    bool ok = false;
    const int wash = qEnvironmentVariableIntValue("SKETRA_BENCH_WASH", &ok);
    if (ok) Panel->SetWashStrength(wash);
    Panel->PaintView(View);
  }

  TSketraLayer* Current() const { return Panel->CurPaperLayer(); }
};

void BM_Limit_Composite20(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TLimits::Get().Composite20);
  state.counters["ms"] = TLimits::Get().Composite20 * 1000;
}
BENCHMARK(BM_Limit_Composite20)->Iterations(1);

void BM_Limit_FrameCopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TLimits::Get().FrameCopy);
  state.counters["ms"] = TLimits::Get().FrameCopy * 1000;
}
BENCHMARK(BM_Limit_FrameCopy)->Iterations(1);

void BM_Limit_Rect64(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TLimits::Get().Rect64);
  state.counters["ms"] = TLimits::Get().Rect64 * 1000;
}
BENCHMARK(BM_Limit_Rect64)->Iterations(1);

// A pan step of 8 pixels, back and forth across the picture: a frame copy and the strip's composite.
void BM_PanStep(benchmark::State& state) {
  const TLimits& l = TLimits::Get();
  TBusyView busy;
  TRatio ratio(state, l.FrameCopy + l.Composite20 * 8.0 / kViewWidth, 2.0);
  int direction = 8;
  for (auto _ : state) {
    ratio.Time([&] {
      const double before = busy.Panel->ScrollX();
      busy.Panel->ScrollBy(direction, 0);
      if (busy.Panel->ScrollX() == before) {
        direction = -direction;
        busy.Panel->ScrollBy(direction, 0);
      }
      busy.Panel->PaintView(busy.View);
    });
    benchmark::DoNotOptimize(busy.View.Pixel(960, 540));
  }
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

// Zoom steps back and forth from the scale the view has after AStart (nothing: 100 %). The first step
// to a level the view has not shown yet paints its tiles (reported as `first_visit_ms`, with the
// ratio `first_visit_ratio`); the timed steps go between levels seen before, as a user zooming in and
// out does. `tiles_MB` is what the sheets' tiles hold for both levels.
void ZoomSteps(benchmark::State& state, const std::function<void(T2DDrawPanel&)>& AStart) {
  TBusyView busy;
  if (AStart) {
    AStart(*busy.Panel);
    busy.Panel->PaintView(busy.View);
  }
  const double t0 = CpuSeconds();
  busy.Panel->ChangeScale(true);
  busy.Panel->PaintView(busy.View);
  const double firstVisit = CpuSeconds() - t0;
  busy.Panel->ChangeScale(false);
  busy.Panel->PaintView(busy.View);
  {
    TRatio ratio(state, TLimits::Get().Composite20, 1.5);
    bool down = true;
    for (auto _ : state) {
      ratio.Time([&] {
        busy.Panel->ChangeScale(down);
        down = !down;
        busy.Panel->PaintView(busy.View);
      });
      benchmark::DoNotOptimize(busy.View.Pixel(960, 540));
    }
  }
  state.counters["first_visit_ms"] = firstVisit * 1000;
  state.counters["first_visit_ratio"] = firstVisit / TLimits::Get().Composite20;
  state.counters["tiles_MB"] = static_cast<double>(busy.Panel->ViewTileBytes()) / 1e6;
}

// A zoom step between 75 % and 100 %.
void BM_ZoomStep(benchmark::State& state) {
  ZoomSteps(state, {});
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// A zoom step between 25 % and 50 %, where the whole picture shows.
void BM_ZoomStepOut(benchmark::State& state) {
  ZoomSteps(state, [](T2DDrawPanel& APanel) { APanel.ChangeScale(1); });
}
BENCHMARK(BM_ZoomStepOut)->Unit(benchmark::kMillisecond);

// One pen point on the current (top) sheet: its flush, the recomposition and the area the view widget
// would repaint.
void BM_PenPoint(benchmark::State& state) {
  TBusyView busy;
  busy.Panel->SetDrawStyte(DS_Pen);
  busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
  busy.Panel->PaintView(busy.View);
  int x = 100;
  double area = 0;
  {
    TRatio ratio(state, TLimits::Get().Rect64, 3.0);
    for (auto _ : state) {
      busy.Tick += 10;
      x = x >= 1800 ? 100 : x + 3;
      ratio.Time([&] {
        busy.Panel->MouseMove(ssLeft, x, 500 + x % 7);
        busy.Panel->PaintView(busy.View);
      });
      for (const QRect& r : busy.Panel->PaintedRegion()) area += static_cast<double>(r.width()) * r.height();
      benchmark::DoNotOptimize(busy.View.Pixel(x, 500));
    }
  }
  state.counters["repaint_px"] = area / std::max<double>(1, static_cast<double>(state.iterations()));
  busy.Panel->MouseUp(TMouseButton::mbLeft, 0, x, 500);
}
BENCHMARK(BM_PenPoint)->Unit(benchmark::kMillisecond);

// One eraser step over the ink of the current sheet.
void BM_PenPointEraserStep(benchmark::State& state) {
  TBusyView busy;
  // Ink along the eraser's way first, so that every step takes some off.
  busy.Panel->SetDrawStyte(DS_Pen);
  busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
  for (int x = 100; x <= 1800; x += 20) {
    busy.Tick += 10;
    busy.Panel->MouseMove(ssLeft, x, 500 + x % 40);
  }
  busy.Panel->MouseUp(TMouseButton::mbLeft, 0, 1800, 500);
  busy.Panel->PaintView(busy.View);
  busy.Panel->SetEraserRadius(10);
  busy.Panel->SetDrawStyte(DS_Eraser);
  busy.Panel->ViewMouseEnter();
  busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
  busy.Panel->PaintView(busy.View);
  int x = 100;
  double area = 0;
  {
    TRatio ratio(state, TLimits::Get().Rect64, 3.0);
    for (auto _ : state) {
      // Back along the ink with a fresh stroke under it once the eraser reached its end.
      if (x >= 1800) {
        busy.Panel->MouseUp(TMouseButton::mbLeft, 0, x, 500);
        busy.Panel->SetDrawStyte(DS_Pen);
        busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
        for (int px = 100; px <= 1800; px += 20) {
          busy.Tick += 10;
          busy.Panel->MouseMove(ssLeft, px, 500 + px % 40);
        }
        busy.Panel->MouseUp(TMouseButton::mbLeft, 0, 1800, 500);
        busy.Panel->SetDrawStyte(DS_Eraser);
        busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, 100, 500);
        busy.Panel->PaintView(busy.View);
        x = 100;
      }
      x += 3;
      ratio.Time([&] {
        busy.Panel->MouseMove(ssLeft, x, 500 + x % 40);
        busy.Panel->PaintView(busy.View);
      });
      for (const QRect& r : busy.Panel->PaintedRegion()) area += static_cast<double>(r.width()) * r.height();
    }
  }
  state.counters["repaint_px"] = area / std::max<double>(1, static_cast<double>(state.iterations()));
  busy.Panel->MouseUp(TMouseButton::mbLeft, 0, x, 500);
}
BENCHMARK(BM_PenPointEraserStep)->Unit(benchmark::kMillisecond);

// Dragging an item of the current sheet with the move tool, 2 pixels a step.
void BM_ItemDrag(benchmark::State& state) {
  TBusyView busy;
  // The item nearest the middle of the view.
  T2DDrawObjectItem* picked = nullptr;
  double best = 1e18;
  for (T2DDrawObjectItem* item : busy.Current()->DrawObjectList()) {
    const TFloatRect r = item->GetAdjustedLocation();
    const double dx = (r.Left + r.Right) / 2 - kViewWidth / 2.0,
                 dy = (r.Top + r.Bottom) / 2 - kViewHeight / 2.0;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      picked = item;
    }
  }
  const TFloatRect r = picked->GetAdjustedLocation();
  int x = static_cast<int>(r.Left + 4), y = static_cast<int>(r.Top + 4);
  busy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
  busy.Panel->MouseMove(ssLeft, x + 2, y);
  busy.Panel->PaintView(busy.View);
  // The dirty rectangles of one step: where the item and its frame were and are, through 20 layers.
  const double itemArea = (r.Width() + 2 * 48 + 2) * (r.Height() + 2 * 48);
  const TLimits& l = TLimits::Get();
  double area = 0;
  {
    TRatio ratio(state, l.FrameCopy + l.Rect64 * itemArea / (64.0 * 64.0), 1.0);
    int step = 2;
    int travelled = 0;
    for (auto _ : state) {
      if (++travelled % 100 == 0) step = -step;
      x += step;
      ratio.Time([&] {
        busy.Panel->MouseMove(ssLeft, x, y);
        busy.Panel->PaintView(busy.View);
      });
      for (const QRect& q : busy.Panel->PaintedRegion()) area += static_cast<double>(q.width()) * q.height();
    }
  }
  state.counters["repaint_px"] = area / std::max<double>(1, static_cast<double>(state.iterations()));
  busy.Panel->MouseUp(TMouseButton::mbLeft, 0, x, y);
}
BENCHMARK(BM_ItemDrag)->Unit(benchmark::kMillisecond);

// Hiding and showing a sheet in the middle of the stack.
void BM_ToggleSheet(benchmark::State& state) {
  TBusyView busy;
  TSketraLayer* sheet = busy.Panel->PaperLayerList().Items(kSheets / 2);
  TRatio ratio(state, TLimits::Get().Composite20, 1.5);
  for (auto _ : state) {
    ratio.Time([&] {
      sheet->SetVisible(!sheet->Visible());
      busy.Panel->PaintView(busy.View);
    });
  }
}
BENCHMARK(BM_ToggleSheet)->Unit(benchmark::kMillisecond);

// The first paint after the project opened: nothing cached yet (RepaintView drops every tile). Also
// reports the memory of the ink
// against its blocks that hold ink, and of the view's caches.
void BM_FirstPaint(benchmark::State& state) {
  TBusyView busy;
  TRatio ratio(state, TLimits::Get().Composite20, 2.0);
  for (auto _ : state) {
    busy.Panel->RepaintView();
    TBitmap32 fresh;
    ratio.Time([&] { busy.Panel->PaintView(fresh); });
    benchmark::DoNotOptimize(fresh.Pixel(960, 540));
  }
  double inkBytes = 0, inkedBlockBytes = 0;
  for (TSketraLayer* sheet : busy.Panel->PaperLayerList()) {
    for (int i = 0; i < sheet->LineLayerCount(); ++i) {
      const TInkLayer* ink = sheet->LineLayer(i);
      if (ink == nullptr) continue;
      inkBytes += static_cast<double>(ink->MemoryBytes());
      inkedBlockBytes +=
          static_cast<double>(ink->InkedBlockCount()) * TInkLayer::kBlockSize * TInkLayer::kBlockSize * 4;
    }
  }
  state.counters["ink_MB"] = inkBytes / 1e6;
  state.counters["ink_vs_inked_blocks"] = inkedBlockBytes > 0 ? inkBytes / inkedBlockBytes : 0;
  // The caches: the view-sized composites, the reduced copies of the picture and the sheets' tiles
  // (tiles_MB, for the view at 100 %).
  state.counters["caches_MB"] = static_cast<double>(busy.Panel->ViewCacheBytes()) / 1e6;
  state.counters["tiles_MB"] = static_cast<double>(busy.Panel->ViewTileBytes()) / 1e6;
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

// A pen stroke through the view's mouse input: a press, a move every 10 ms along APath, a release.
void PenStroke(TBusyView& ABusy, const std::vector<QPoint>& APath) {
  ABusy.Panel->MouseDown(TMouseButton::mbLeft, ssLeft, APath.front().x(), APath.front().y());
  for (size_t i = 1; i < APath.size(); ++i) {
    ABusy.Tick += 10;
    ABusy.Panel->MouseMove(ssLeft, APath[i].x(), APath[i].y());
  }
  ABusy.Panel->MouseUp(TMouseButton::mbLeft, 0, APath.back().x(), APath.back().y());
}

// What the current sheet's history keeps after 1 000 pen strokes (each some 300 pixels long, drawn
// through the mouse input) and 1 000 moves of its items, on the 4000 x 3000 picture: history_MB all
// of it, ink_MB the ink blocks (against the budget), steps the steps it holds.
void BM_HistoryMemory(benchmark::State& state) {
  for (auto _ : state) {
    TBusyView busy;
    TSketraLayer* sheet = busy.Current();
    unsigned seed = 777;
    auto next = [&seed](int AMax) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<unsigned>(AMax));
    };
    busy.Panel->SetDrawStyte(DS_Pen);
    for (int s = 0; s < 1000; ++s) {
      const int x = next(kViewWidth - 320), y = next(kViewHeight - 120);
      std::vector<QPoint> path;
      for (int k = 0; k <= 10; ++k) path.emplace_back(x + 30 * k, y + (k % 2) * 60 + next(40));
      PenStroke(busy, path);
    }
    busy.Panel->SetDrawStyte(DS_Move);
    for (int m = 0; m < 1000; ++m) {
      T2DDrawObjectItem* item = sheet->DrawObjectList()[next(sheet->DrawObjectList().Count())];
      TFloatRect r = item->Location();
      const auto dx = static_cast<TFloat>(next(41) - 20), dy = static_cast<TFloat>(next(41) - 20);
      sheet->BeginItemChange(item);
      item->SetLocation(TFloatRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
      sheet->EndItemChange(item);
    }
    state.counters["history_MB"] = static_cast<double>(sheet->History().Bytes()) / 1e6;
    state.counters["ink_MB"] = static_cast<double>(sheet->History().InkBytes()) / 1e6;
    state.counters["budget_MB"] = static_cast<double>(TSheetHistory::InkBudget()) / 1e6;
    state.counters["steps"] = sheet->CommandCount();
  }
}
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One undo (and one redo) of a large pen stroke, zigzagging across the whole view, with the repaint
// that follows; ratio is the time against one frame (16 ms), which it should stay under.
void BM_UndoLargeStroke(benchmark::State& state) {
  TBusyView busy;
  busy.Panel->SetDrawStyte(DS_Pen);
  std::vector<QPoint> path;
  for (int x = 10; x < kViewWidth - 10; x += 40) path.emplace_back(x, (x / 40 % 2) ? 60 : kViewHeight - 60);
  PenStroke(busy, path);
  busy.Panel->PaintView(busy.View);
  TSketraLayer* sheet = busy.Current();
  bool undo = true;
  {
    TRatio ratio(state, 0.016, 1.0);
    for (auto _ : state) {
      ratio.Time([&] {
        if (undo)
          sheet->Undo();
        else
          sheet->Redo();
        busy.Panel->PaintView(busy.View);
      });
      undo = !undo;
    }
  }
  state.counters["stroke_blocks_kB"] = static_cast<double>(sheet->History().InkBytes()) / 1e3;
}
BENCHMARK(BM_UndoLargeStroke)->Unit(benchmark::kMillisecond);

}  // namespace
