// The program the kill test kills: it saves one sheet again and again, alternating between two
// versions of its content, through the sheet's own save (archive written, then uploaded to the
// service), then writes the list settings files, and notes each step in a log so the test can tell
// where a kill landed.
//
// save-kill-child BASE_URL TOKEN PICTURE LOG FIRST_VERSION [--once]
// APPDATA names the data folder; the pictures the sheet shows lie beside PICTURE. "ready" goes to standard
// output once the sheets are built.
#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "editor/TSketraCloudSheetLink.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/SaveKillSheets.h"

namespace {

constexpr qint32 kUser = 1;     // the demo's first user
constexpr qint32 kProject = 1;  // the demo project
constexpr qint32 kSheet = 1;    // the demo sheet that user created

// One line per step, written straight to the file so that it is there whenever the kill comes.
class TStepLog {
 public:
  explicit TStepLog(const QString& AFileName)
      : FFd(::open(AFileName.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {
    FClock.start();
  }
  ~TStepLog() {
    if (FFd >= 0) ::close(FFd);
  }
  void Step(const char* AWhat, int AVersion) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%lld %s %d\n", static_cast<long long>(FClock.elapsed()),
                                AWhat, AVersion);
    if (FFd >= 0 && n > 0) (void)!::write(FFd, line, static_cast<size_t>(n));
  }

 private:
  int FFd;
  QElapsedTimer FClock;
};

// The editor's link to the cloud, noting when the upload starts and ends.
class TLoggedCloud : public TSheetCloudIntf {
 public:
  TLoggedCloud(TSketraCloudSheetLink& ALink, TStepLog& ALog) : FLink(ALink), FLog(ALog) {}
  qint32 MyOstrelID() const override { return FLink.MyOstrelID(); }
  bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew) override {
    FLog.Step("upload", Version);
    const bool ok = FLink.UploadPaperConfig(AProjectID, APaperID, AFileName, IsNew);
    FLog.Step(ok ? "uploaded" : "upload-failed", Version);
    return ok;
  }
  int Version = 0;

 private:
  TSketraCloudSheetLink& FLink;
  TStepLog& FLog;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 6) {
    std::fprintf(stderr, "usage: save-kill-child BASE_URL TOKEN PICTURE LOG FIRST_VERSION [--once]\n");
    return 2;
  }
  RegisterCloudClasses();
  InitializeDrawObjects();

  TSketraCloud cloud;
  cloud.SetBaseURL(args[1]);
  cloud.SetUser(kUser, QStringLiteral("张工"), args[2]);
  cloud.SetProjectID(kProject);
  TSketraCloudSheetLink link(cloud);
  TStepLog log(args[4]);
  TLoggedCloud logged(link, log);

  T2DDrawPanel panel;
  panel.SetCloud(&logged);
  panel.SetProjectID(kProject);
  panel.SetViewSize(savekill::kPictureWidth, savekill::kPictureHeight);
  if (!panel.LoadPicture(args[3])) {
    std::fprintf(stderr, "save-kill-child: the picture does not load\n");
    return 2;
  }
  // Both versions are the same cloud sheet, so every save replaces the same files.
  TSketraLayer* sheets[2];
  for (int v = 0; v < 2; ++v) {
    sheets[v] = panel.Create2DLayer(0x40FF0000u);
    sheets[v]->Config()->SetPaperID(kSheet);
    sheets[v]->Config()->SetCreatorOstrelID(kUser);
    savekill::BuildSheet(sheets[v], v, args[3]);
  }
  panel.SetInited();
  const QString folder = panel.ProjectPath();

  std::printf("ready\n");
  std::fflush(stdout);
  const bool once = args.size() > 6 && args[6] == QLatin1String("--once");
  for (int v = args[5].toInt() % 2;; v = 1 - v) {
    logged.Version = v;
    log.Step("save", v);
    const bool saved = sheets[v]->SaveConfig();
    log.Step("settings", v);
    savekill::WriteSettings(folder, kProject, v);
    log.Step(saved ? "done" : "failed", v);
    if (once) return saved ? 0 : 1;
    // A sheet that saved is no longer modified; the next round saves it again all the same.
    sheets[v]->SetModified(true);
  }
}
