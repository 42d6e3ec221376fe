#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "drawing/DrawObjectModule.h"

// The main of the benchmarks that paint items: a display-less GUI application with the drawing
// classes started.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InitializeDrawObjects();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
