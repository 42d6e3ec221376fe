// Saving and loading a large sheet: 2000 vector items and ink over a 4000 x 3000 picture (one tile,
// as after loading a picture of that size). Reports time and the process's peak resident memory.
// Build in Release for numbers that mean anything.
//
// The fixture alone (the picture, the panel's view) needs more memory than a save, so the process's
// lifetime peak hides what saving and loading cost. The peak is therefore reset before the timed
// loop (Linux: "5" written to /proc/self/clear_refs) and read back after it: peak_MB is the largest
// resident size during the loop, added_MB what the loop needed above the resident size before it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DTextItem.h"
#include "platform/layers/TBitmapLayer.h"
#include "sheets/TSketraLayer.h"

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in megabytes; 0 when there is none.
double StatusMegabytes(const QByteArray& AField) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(AField))
      return line.mid(AField.size()).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Starts a new peak at the present resident size; false where the kernel does not offer it.
bool ResetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void ReportPeak(benchmark::State& AState, double ABefore, bool AReset) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak = AReset ? StatusMegabytes("VmHWM:") : static_cast<double>(usage.ru_maxrss) / 1024.0;
  AState.counters["peak_MB"] = peak;
  AState.counters["added_MB"] = peak - ABefore;
}

struct TBigSheet {
  QTemporaryDir Dir;
  std::unique_ptr<T2DDrawPanel> Panel = std::make_unique<T2DDrawPanel>();
  TSketraLayer* Sheet = nullptr;
  QString Archive;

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
    T2DLineItem* line = Sheet->DrawLineObject();
    line->SetPenColor(QStringLiteral("4278190335"));
    line->SetThickness(6);
    for (int i = 0; i <= 400; ++i)
      line->AddPoint(static_cast<float>(i * 10 % 4000), static_cast<float>(i * 7 % 3000));
    Sheet->FlushLine();
    Archive = Dir.filePath(QStringLiteral("big.zip"));
  }
};

void BM_SaveSheet(benchmark::State& state) {
  TBigSheet big;
  const double before = StatusMegabytes("VmRSS:");
  const bool reset = ResetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(big.Sheet->WriteArchive(big.Archive));
  ReportPeak(state, before, reset);
  state.counters["archive_MB"] = static_cast<double>(QFile(big.Archive).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadSheet(benchmark::State& state) {
  TBigSheet big;
  big.Sheet->WriteArchive(big.Archive);
  const double before = StatusMegabytes("VmRSS:");
  const bool reset = ResetPeak();
  for (auto _ : state) big.Sheet->LoadArchive(big.Archive, big.Dir.path() + QLatin1Char('/'));
  ReportPeak(state, before, reset);
  state.counters["items"] = big.Sheet->DrawObjectList().Count();
}
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
