// A sheet's draft: 2000 vector items and ink over a 4000 x 3000 picture. BM_DraftSnapshot is what
// the UI thread pays each time a draft is due (the target is well under a frame, 16 ms);
// BM_DraftOnDisk is the time from the snapshot until the draft is written, on the writer's thread.
// Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DTextItem.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSketraLayer.h"

namespace {

struct TBigSheet {
  QTemporaryDir Dir;
  std::unique_ptr<T2DDrawPanel> Panel = std::make_unique<T2DDrawPanel>();
  TSketraLayer* Sheet = nullptr;
  TSheetDraftHeader Header;

  TBigSheet() {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(0xFFFFFFFFu);
    const QString file = Dir.filePath(QStringLiteral("picture.png"));
    picture.save(file, "PNG");
    Panel->LoadPicture(file);
    Sheet = Panel->Create2DLayer(0x40FF0000u);
    const T2DDrawStyte kinds[] = {DS_Rectangle, DS_Ellipse,   DS_Straight,
                                  DS_Arrow,     DS_ColorText, DS_CloudRect};
    for (int i = 0; i < 2000; ++i) {
      T2DDrawObjectItem* item = Sheet->CreateDrawObject(kinds[i % 6]);
      const auto x = static_cast<TFloat>((i * 37) % 3800);
      const auto y = static_cast<TFloat>((i * 53) % 2800);
      item->SetLocation(TFloatRect{x, y, x + 120, y + 60});
      if (auto* text = dynamic_cast<T2DTextItem*>(item)) text->SetText(QStringLiteral("note %1").arg(i));
    }
    Stroke(0);
    Header.OstrelID = 1;
    Header.ProjectID = 1;
    Header.PaperID = 1;
  }

  // A pen stroke across the picture; AShift moves it so that each call inks other blocks.
  void Stroke(int AShift) {
    T2DLineItem* line = Sheet->DrawLineObject();
    line->SetPenColor(QStringLiteral("4278190335"));
    line->SetThickness(6);
    for (int i = 0; i <= 400; ++i)
      line->AddPoint(static_cast<float>((i * 10 + AShift) % 4000),
                     static_cast<float>((i * 7 + AShift) % 3000));
    Sheet->FlushLine();
  }
};

void BM_DraftSnapshot(benchmark::State& state) {
  TBigSheet big;
  int shift = 0;
  for (auto _ : state) {
    auto snapshot = TSheetDraftSnapshot::Take(*big.Sheet, big.Header);
    benchmark::DoNotOptimize(snapshot);
    state.PauseTiming();
    // The user draws on: the blocks the snapshot shares are copied as they change.
    snapshot.reset();
    big.Stroke(shift += 13);
    state.ResumeTiming();
  }
  state.counters["items"] = big.Sheet->DrawObjectList().Count();
}
BENCHMARK(BM_DraftSnapshot)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DraftOnDisk(benchmark::State& state) {
  TBigSheet big;
  TSheetDraftWriter writer;
  const QString file = big.Dir.filePath(QStringLiteral("Drafts/1.zip"));
  for (auto _ : state) {
    writer.Write(file, TSheetDraftSnapshot::Take(*big.Sheet, big.Header));
    writer.Flush();
  }
  state.counters["draft_MB"] = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DraftOnDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
