// How long the editor window's event loop stands still while it opens a project of 20 sheets (ink and
// 100 items each) over a 4000 x 3000 picture from the reference cloud service, and how long the open
// takes. A 1 ms timer ticks on the UI thread throughout; the longest gap between two ticks is the
// worst freeze the user could see. Reported for the whole open (download included) and for the load
// that follows the download (picture and archives).
//
// bench_open_stall [ROUNDS]   (offscreen unless QT_QPA_PLATFORM says otherwise; with
// SKETRA_SCREENSHOT_DIR naming a folder, the screen half way through the first load goes to
// open-load.png)
#include <time.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/EditorBenchSession.h"
#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/session/THostSession.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/CloudServiceProcess.h"

namespace {

constexpr int kSheets = 20;
constexpr int kItems = 100;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A floor plan of sorts: walls, rooms and labels on white, so that the picture compresses as a real
// drawing does.
QImage MakePicture() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QPen(QColor(40, 40, 40), 6));
  for (int x = 100; x < kWidth; x += 450) p.drawLine(x, 100, x, kHeight - 100);
  for (int y = 100; y < kHeight; y += 350) p.drawLine(100, y, kWidth - 100, y);
  p.setPen(QPen(QColor(120, 120, 160), 2));
  for (int i = 0; i < 400; ++i) {
    const int x = 120 + (i * 397) % (kWidth - 300);
    const int y = 120 + (i * 211) % (kHeight - 300);
    p.drawRect(x, y, 40 + i % 90, 30 + i % 70);
  }
  p.end();
  return image;
}

void Fill(TSketraLayer* ASheet, int ASeed) {
  static const T2DDrawStyte kKinds[] = {DS_Rectangle, DS_Ellipse, DS_RoundRect, DS_CloudRect};
  for (int i = 0; i < kItems; ++i) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(kKinds[(i + ASeed) % 4]);
    const TFloat x = static_cast<TFloat>(5 + (i * 373 + ASeed * 131) % (kWidth - 200));
    const TFloat y = static_cast<TFloat>(5 + (i * 257 + ASeed * 97) % (kHeight - 200));
    item->SetLocation(
        TFloatRect{x, y, x + 40 + static_cast<TFloat>(i % 80), y + 30 + static_cast<TFloat>(i % 60)});
  }
  TInkLayer* tile = ASheet->CreateLineLayer(0, 0);
  std::vector<quint32> row(static_cast<size_t>(tile->Width()), 0u);
  for (int y = 0; y < tile->Height(); y += 12) {
    std::fill(row.begin(), row.end(), 0u);
    const int start = (y * 7 + ASeed * 41) % std::max(1, tile->Width() - 600);
    for (int x = start; x < start + 600 && x < tile->Width(); ++x) row[static_cast<size_t>(x)] = 0xFFFF0000u;
    for (int d = 0; d < 3 && y + d < tile->Height(); ++d) tile->WriteRow(y + d, row.data());
  }
  tile->Changed();
  ASheet->SetModified(true);
}

bool Loaded(TOstrelPaperEditor& AEditor) {
  return AEditor.IsAllowWork() && AEditor.StatusBar().Gauge()->isHidden() && AEditor.DrawPanel()->Inited();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  RegisterCloudClasses();
  InitializeDrawObjects();

  TCloudServiceProcess service{QStringLiteral(CLOUD_SERVICE_PATH)};
  QString error;
  if (!service.Start(&error)) {
    std::fprintf(stderr, "the service did not start: %s\n", qPrintable(error));
    return 1;
  }
  QTemporaryDir data;
  const QString pictureFile = data.filePath(QStringLiteral("plan.png"));
  if (!MakePicture().save(pictureFile, "PNG")) {
    std::fprintf(stderr, "the picture was not written\n");
    return 1;
  }
  const QString project = service.Admin({QStringLiteral("add-project"), QStringLiteral("--store"),
                                         service.Store(), QStringLiteral("大楼层"),
                                         QStringLiteral("示例设计组"), QStringLiteral("alice"), pictureFile});
  if (project.toInt() <= 0) {
    std::fprintf(stderr, "the project was not made: %s\n", qPrintable(project));
    return 1;
  }
  TEditorBenchSession host;
  if (!host.Start(service, data, project.toUtf8())) return 1;

  // Any message box is answered, so the run never hangs on one.
  QTimer answerer;
  AnswerMessageBoxes(answerer);

  // The project's 20 sheets, made and saved once through the window.
  {
    TOstrelPaperEditor editor(host.EditorBus.get());
    editor.Cloud().SetBaseURL(service.BaseURL);
    editor.setGeometry(0, 0, 1280, 900);
    editor.show();
    if (!QTest::qWaitFor([&] { return Loaded(editor); }, 120000)) {
      std::fprintf(stderr, "the empty project did not load\n");
      return 1;
    }
    static const quint32 kHues[] = {0x00FF0000u, 0x000080FFu, 0x0000C000u, 0x00FF8000u, 0x008000FFu};
    for (int i = 0; i < kSheets; ++i) Fill(editor.SheetList().CreateNewSketra(0x12000000u | kHues[i % 5]), i);
    if (!editor.SaveFlow().SaveAll()) {
      std::fprintf(stderr, "the sheets were not saved\n");
      return 1;
    }
  }

  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  qint64 lastCpu = 0;
  struct TGap {
    qint64 End = 0;
    qint64 Length = 0;
    qint64 Cpu = 0;
    int Gauge = -1;  // where the load was when the gap ended (the gauge counts the picture, then sheets)
  };
  std::vector<TGap> gaps;
  bool measuring = false;
  QProgressBar* gauge = nullptr;
  auto tick = [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 cpu = ThreadCpuNs();
    if (measuring)
      gaps.push_back(TGap{now, now - lastTick, cpu - lastCpu,
                          gauge != nullptr && gauge->isVisible() ? gauge->value() : -1});
    lastTick = now;
    lastCpu = cpu;
  };
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, tick);
  ticker.start(1);

  std::printf("%d sheets, %d items and ink each, %d x %d picture\n", kSheets, kItems, kWidth, kHeight);
  std::printf("%-6s %10s %10s %16s %12s %18s %12s %14s\n", "round", "open (ms)", "load (ms)",
              "longest gap (ms)", "of it busy", "load's longest gap", "of it busy", "busiest (ms)");
  int failed = 0;
  for (int r = 0; r < rounds; ++r) {
    gaps.clear();
    TOstrelPaperEditor editor(host.EditorBus.get());
    editor.Cloud().SetBaseURL(service.BaseURL);
    editor.setGeometry(0, 0, 1280, 900);
    gauge = editor.StatusBar().Gauge();
    qint64 downloaded = -1;
    // The window's own handler, timed: the download is over when it is called.
    editor.Cloud().SetOnProjectDownFinish([&](TSketraCloud* ASender, qint32 AErrorID, qint32 AID) {
      downloaded = lastTick;
      editor.ProjectLoad().DoProjectDownFinish(ASender, AErrorID, AID);
    });
    const QString shots = qEnvironmentVariable("SKETRA_SCREENSHOT_DIR");
    bool shot = r != 0 || shots.isEmpty();
    QTimer shooter;
    QObject::connect(&shooter, &QTimer::timeout, [&] {
      // Half way through the sheets.
      if (shot || downloaded < 0 || !editor.StatusBar().Gauge()->isVisible() ||
          editor.StatusBar().Gauge()->value() < kSheets / 2)
        return;
      shot = true;
      const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
      screen.save(QDir(shots).filePath(QStringLiteral("open-load.png")));
    });
    shooter.start(30);
    tick();
    measuring = true;
    const qint64 start = clock.nsecsElapsed();
    editor.show();
    const bool loaded = QTest::qWaitFor([&] { return Loaded(editor); }, 300000);
    const qint64 end = clock.nsecsElapsed();
    // The view paints what the load left after it: that belongs to the open too.
    QTest::qWait(300);
    tick();
    measuring = false;
    const qint64 total = end - start;
    TGap longest;
    TGap longestLoad;
    qint64 busiest = 0;  // the most processor time the UI thread spent between two ticks
    for (const TGap& gap : gaps) {
      busiest = std::max(busiest, gap.Cpu);
      if (gap.Length > longest.Length) longest = gap;
      if (downloaded >= 0 && gap.End > downloaded && gap.Length > longestLoad.Length) longestLoad = gap;
    }
    gauge = nullptr;
    // SKETRA_BENCH_GAPS=MS lists every gap of the load longer than that, with the gauge's value then.
    const int listFrom = qEnvironmentVariableIntValue("SKETRA_BENCH_GAPS");
    for (const TGap& gap : gaps)
      if (listFrom > 0 && downloaded >= 0 && gap.End > downloaded && gap.Length > listFrom * 1000000LL)
        std::printf("  gap %.1f ms (busy %.1f) at %.0f ms after the download, gauge %d\n", gap.Length / 1e6,
                    gap.Cpu / 1e6, (gap.End - downloaded) / 1e6, gap.Gauge);
    const int sheets = editor.DrawPanel()->PaperLayerList().Count();
    if (!loaded || sheets != kSheets) ++failed;
    std::printf("%-6d %10.1f %10.1f %16.1f %12.1f %18.1f %12.1f %14.1f%s\n", r + 1, total / 1e6,
                downloaded >= 0 ? (end - downloaded) / 1e6 : -1.0, longest.Length / 1e6, longest.Cpu / 1e6,
                longestLoad.Length / 1e6, longestLoad.Cpu / 1e6, busiest / 1e6,
                loaded ? (sheets == kSheets ? "" : "  SHEETS MISSING") : "  NOT LOADED");
  }
  return failed == 0 ? 0 : 1;
}
