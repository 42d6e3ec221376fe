// The program the draft kill test kills: it writes the draft of one sheet again and again,
// alternating between two versions of its content, as the editor's draft writer does (snapshot on
// this thread, archive written on the writer's), and notes each step in a log.
//
// draft-kill-child DRAFT_FILE PICTURE LOG FIRST_VERSION [--once]
// The pictures the sheet shows lie beside PICTURE. "ready" goes to standard output once the sheets
// are built.
#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/SaveKillSheets.h"

namespace {

constexpr qint32 kUser = 1;
constexpr qint32 kProject = 1;
constexpr qint32 kSheet = 1;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: draft-kill-child DRAFT_FILE PICTURE LOG FIRST_VERSION [--once]\n");
    return 2;
  }
  InitializeDrawObjects();
  const int logFd =
      ::open(args[3].toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  QElapsedTimer clock;
  clock.start();
  const auto step = [&](const char* AWhat, int AVersion) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%lld %s %d\n", static_cast<long long>(clock.elapsed()),
                                AWhat, AVersion);
    if (logFd >= 0 && n > 0) (void)!::write(logFd, line, static_cast<size_t>(n));
  };

  T2DDrawPanel panel;
  panel.SetProjectID(kProject);
  panel.SetViewSize(savekill::kPictureWidth, savekill::kPictureHeight);
  if (!panel.LoadPicture(args[2])) {
    std::fprintf(stderr, "draft-kill-child: the picture does not load\n");
    return 2;
  }
  TSketraLayer* sheets[2];
  for (int v = 0; v < 2; ++v) {
    sheets[v] = panel.Create2DLayer(0x40FF0000u);
    sheets[v]->Config()->SetPaperID(kSheet);
    sheets[v]->Config()->SetCreatorOstrelID(kUser);
    savekill::BuildSheet(sheets[v], v, args[2]);
  }
  panel.SetInited();
  TSheetDraftHeader header;
  header.OstrelID = kUser;
  header.ProjectID = kProject;
  header.PaperID = kSheet;
  header.PaperName = QStringLiteral("硫酸纸1");

  std::printf("ready\n");
  std::fflush(stdout);
  const bool once = args.size() > 5 && args[5] == QLatin1String("--once");
  TSheetDraftWriter writer;
  for (int v = args[4].toInt() % 2;; v = 1 - v) {
    step("snapshot", v);
    header.SavedAt = v;
    writer.Write(args[1], TSheetDraftSnapshot::Take(*sheets[v], header));
    step("write", v);
    writer.Flush();
    step("written", v);
    if (once) break;
  }
  step("done", 0);
  if (logFd >= 0) ::close(logFd);
  return 0;
}
