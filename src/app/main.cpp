// The editor program, started by the host client for one signed-in user and one project. Every way
// out before the window opens ends with exit code 0: the host decides what to show. Only a lock that
// cannot be taken safely says why, on the standard error.
#include <QApplication>
#include <QDebug>
#include <cstdio>
#include <memory>

#include "cloud/CloudClasses.h"
#include "drawing/DrawObjectModule.h"
#include "editor/SketraCloudInstance.h"
#include "editor/TOstrelPaperEditor.h"
#include "host/TConfigPath.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Fpu.h"
#include "platform/ipc/TInstanceLock.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/session/SignModule.h"

namespace {

// The project record of the host's start, for the whole run.
TClientProjectInfo ProjectInfo{};

}  // namespace

int main(int argc, char* argv[]) {
  // Before anything that could fail: a crash leaves its report in the data folder.
  InstallCrashHandler(TConfigPath::Instance().OstrelFilesPath());
  if (!OstrelRunModuleReady()) return 0;

  if (!OstrelRunModuleReady()) return 0;
  TClientProjectInfo project{};
  OstrelGetProjectInfo(&project);
  TClientUserSignInfo user{};
  OstrelReadUserSignInfo(0, &user);
  const qint32 userID = user.MyOstrelID;
  const qint32 projectID = project.ProjectID;
  if (userID <= 0 || projectID <= 0) return 0;

  OstrelGetProjectInfo(&ProjectInfo);
  if (ProjectInfo.ProjectType != 0) return 0;

  // One editor per (user, project): held until the process ends.
  const QString runtime = TRuntimeFolder::DefaultPath();
  const TInstanceLock lock = TInstanceLock::Acquire(runtime, userID, projectID);
  if (lock.State() == TInstanceLock::TState::HeldElsewhere) {
    TIpcMessage activate;
    activate.Msg = TRegisteredMessages::Global().Register(QStringLiteral("TOstrel#ActiveMessage"));
    activate.WParam = static_cast<quint64>(userID);
    activate.LParam = projectID;
    const TBroadcastResult sent = TMessagePoster::Broadcast(runtime, activate);
    if (!sent.Result)
      qWarning().noquote() << "activation request not delivered everywhere:" << sent.Result.Reason;
    return 0;
  }
  // A lock that cannot be taken safely (a link, a folder or a FIFO in its place, a runtime folder
  // that is not private) proves nothing about another editor: running anyway could put two editors
  // on the same project's files, so this one ends and says why.
  if (!lock.Held()) {
    std::fprintf(stderr, "sketra: not started: the single-instance lock cannot be taken safely: %s\n",
                 lock.Result().Reason.toLocal8Bit().constData());
    return 0;
  }

  SetX87DoublePrecision();

  QApplication app(argc, argv);
  RegisterCloudClasses();
  InitializeDrawObjects();
  SketraCloud();
  TIpcResult opened;
  std::unique_ptr<TMessageBus> bus = TMessageBus::Open(runtime, &opened);
  if (!bus)
    qWarning().noquote() << "no message endpoint; the host cannot reach this editor:" << opened.Reason;
  auto editor = std::make_unique<TOstrelPaperEditor>(bus.get());
  editor->show();
  app.exec();
  editor.reset();
  bus.reset();
  FinalizeDrawObjects();
  return 0;
}
