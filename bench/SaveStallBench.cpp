// How long the editor window's event loop stands still while it saves 20 modified sheets (ink and
// 100 items each) to the reference cloud service, and how long the save takes. A 1 ms timer ticks
// on the UI thread throughout; the longest gap between two ticks (and between the save's start or
// end and the nearest tick) is the worst freeze the user could see.
//
// bench_save_stall [ROUNDS]   (offscreen unless QT_QPA_PLATFORM says otherwise; with
// SKETRA_SCREENSHOT_DIR naming a folder, the screen during the first save goes to busy-window.png)
#include <time.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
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
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/CloudClientForService.h"
#include "tests/common/CloudServiceProcess.h"

namespace {

constexpr int kSheets = 20;
constexpr int kItems = 100;

void Fill(TSketraLayer* ASheet, int ASeed) {
  static const T2DDrawStyte kKinds[] = {DS_Rectangle, DS_Ellipse, DS_RoundRect, DS_CloudRect};
  for (int i = 0; i < kItems; ++i) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(kKinds[(i + ASeed) % 4]);
    const TFloat x = static_cast<TFloat>(5 + (i * 37 + ASeed * 13) % 900);
    const TFloat y = static_cast<TFloat>(5 + (i * 53 + ASeed * 31) % 600);
    item->SetLocation(
        TFloatRect{x, y, x + 20 + static_cast<TFloat>(i % 40), y + 15 + static_cast<TFloat>(i % 30)});
  }
  TInkLayer* tile = ASheet->CreateLineLayer(0, 0);
  std::vector<quint32> row(static_cast<size_t>(tile->Width()), 0u);
  for (int y = 0; y < tile->Height(); y += 24) {
    std::fill(row.begin(), row.end(), 0u);
    const int start = (y * 7 + ASeed * 41) % std::max(1, tile->Width() - 120);
    for (int x = start; x < start + 120 && x < tile->Width(); ++x) row[static_cast<size_t>(x)] = 0xFFFF0000u;
    tile->WriteRow(y, row.data());
  }
  ASheet->SetModified(true);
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
  TEditorBenchSession host;
  if (!host.Start(service, data, QByteArray::number(TCloudServiceProcess::kProject))) return 1;
  // Alice's demo sheet and 19 more of hers.
  {
    std::unique_ptr<TSketraCloud> admin =
        MakeCloudClient(service, TCloudServiceProcess::kAlice, service.AliceToken);
    for (int i = 1; i < kSheets; ++i) {
      TSketraConfigItem created;
      // Faint washes of a few hues, so the picture under 20 sheets still shows.
      static const quint32 kHues[] = {0x00FF0000u, 0x000080FFu, 0x0000C000u, 0x00FF8000u, 0x008000FFu};
      const quint32 color = 0x12000000u | kHues[i % 5];
      if (!admin->CreateNewPaperLayer(TCloudServiceProcess::kProject, QString(), QString::number(color),
                                      &created)) {
        std::fprintf(stderr, "sheet not created\n");
        return 1;
      }
    }
  }

  TOstrelPaperEditor editor(host.EditorBus.get());
  editor.Cloud().SetBaseURL(service.BaseURL);
  editor.setGeometry(0, 0, 1280, 900);
  editor.show();
  if (!QTest::qWaitFor([&] { return editor.StatusBar().Gauge()->isHidden(); }, 60000)) {
    std::fprintf(stderr, "the project did not load\n");
    return 1;
  }
  std::vector<TSketraLayer*> mine;
  const TPaperLayerList& list = editor.DrawPanel()->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->CanEdit()) mine.push_back(list[i]);
  std::printf("%zu sheets of %d x %d, tile %u px, %d items each\n", mine.size(),
              editor.DrawPanel()->PictureWidth(), editor.DrawPanel()->PictureHeight(), LineTileSize, kItems);

  // Any message box (a failed save) is answered, so the run never hangs on one.
  QTimer answerer;
  AnswerMessageBoxes(answerer);

  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  qint64 lastCpu = 0;
  qint64 longest = 0;
  qint64 longestCpu = 0;  // of the longest gap, the time the UI thread was running
  qint64 longestAt = 0;
  qint64 busiest = 0;  // the most processor time the UI thread spent between two ticks
  bool measuring = false;
  auto tick = [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 cpu = ThreadCpuNs();
    if (measuring && now - lastTick > longest) {
      longest = now - lastTick;
      longestCpu = cpu - lastCpu;
      longestAt = now;
    }
    if (measuring) busiest = std::max(busiest, cpu - lastCpu);
    lastTick = now;
    lastCpu = cpu;
  };
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, tick);
  ticker.start(1);

  std::printf("%-6s %10s %18s %14s %20s\n", "round", "save (ms)", "longest gap (ms)", "of it busy",
              "busiest gap (ms)");
  for (int r = 0; r < rounds; ++r) {
    for (size_t s = 0; s < mine.size(); ++s) Fill(mine[s], static_cast<int>(s) + r * 7);
    QTest::qWait(50);
    longest = 0;
    busiest = 0;
    measuring = true;
    tick();
    const qint64 start = clock.nsecsElapsed();
    // A picture of the busy window over the editor, taken while the first save runs.
    const QString shots = qEnvironmentVariable("SKETRA_SCREENSHOT_DIR");
    if (r == 0 && !shots.isEmpty()) {
      QTimer::singleShot(400, [shots] {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        screen.save(QDir(shots).filePath(QStringLiteral("busy-window.png")));
      });
    }
    const bool saved = editor.SaveFlow().SaveAll();
    tick();
    measuring = false;
    const qint64 total = clock.nsecsElapsed() - start;
    std::printf("%-6d %10.1f %18.1f %14.1f %20.1f  longest at %.0f ms%s\n", r + 1, total / 1e6, longest / 1e6,
                longestCpu / 1e6, busiest / 1e6, (longestAt - start) / 1e6, saved ? "" : "  SAVE FAILED");
  }
  return 0;
}
