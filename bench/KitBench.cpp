// Painting the skinned list box while scrolling through 10 000 rows, and opening a 30-item popup
// menu. Build in Release for numbers that mean anything; run headless (offscreen) or under Xvfb.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "uikit/TXGListBox.h"
#include "uikit/TXGMenuPopWindow.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"

namespace {
// One frame (the reported time per iteration, in ms): the bar moves one step and the list repaints its whole
// view (300 x 600, 44-pixel rows with an icon and two text lines, as the sheet list draws them).
void BM_ListBoxScrollFrame(benchmark::State& state) {
  QWidget frame;
  frame.resize(310, 600);
  auto* list = new TXGListBox(&frame);
  list->setGeometry(0, 0, 300, 600);
  list->SetItemHeight(44);
  auto* bar = new TXGScrollBar(&frame);
  bar->setGeometry(300, 0, 10, 600);
  list->SetVertScrollBar(bar);
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(0x0E, 0x8F, 0xD0));
  list->IsInterlacedColor = true;
  list->OnGetIconImage = [&](QObject*, int, TIconImageType, QImage& g, TIconFlashType&) { g = icon; };
  list->OnGetTextString = [](QObject*, int node, int& count, int line, QString& text, QColor& color) {
    count = 2;
    text = line == 0 ? QStringLiteral("硫酸纸 %1").arg(node) : QStringLiteral("张三(1001)  2026-12-16");
    color = Qt::black;
  };
  list->SetDataCount(static_cast<int>(state.range(0)));
  frame.show();
  QImage target(list->size(), QImage::Format_ARGB32_Premultiplied);
  double percent = 0;
  for (auto _ : state) {
    percent += 0.37;
    if (percent > 100) percent = 0;
    bar->SetPercent(percent);
    list->NotifyScrollPos(percent);
    list->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_ListBoxScrollFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// Opening (building, laying out, showing and painting once) a menu of 30 items, then closing it.
void BM_PopupMenuOpen30(benchmark::State& state) {
  QWidget owner;
  TXGPopupMenu menu(&owner);
  menu.ShowShadow = false;
  for (int i = 0; i < 30; ++i) {
    if (i % 10 == 9)
      menu.Items().AddSeparator();
    else
      menu.Items().Add(QStringLiteral("菜单项 %1").arg(i));
  }
  for (auto _ : state) {
    menu.Popup(100, 100);
    benchmark::DoNotOptimize(menu.RootWindow()->Render().constBits());
    menu.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_PopupMenuOpen30)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
