// What the editor-window benchmarks share: the environment and host session the window starts from,
// the UI thread's processor time, and an answer to any message box so that a run never hangs on one.
#pragma once

#include <time.h>

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "editor/TVclMessageDlgForm.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/session/THostSession.h"
#include "tests/common/CloudServiceProcess.h"

// Processor time of the calling thread: tells a gap the UI thread spent working from one it spent
// waiting for a processor on a busy machine.
inline qint64 ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The host's side of a start for alice on AProject: the environment, both message endpoints and the
// session file, all under AData. False (with the reason printed) when any of them cannot be made.
struct TEditorBenchSession {
  std::unique_ptr<TMessageBus> HostBus;
  std::unique_ptr<TMessageBus> EditorBus;

  bool Start(const TCloudServiceProcess& AService, const QTemporaryDir& AData, const QByteArray& AProject) {
    qputenv("APPDATA", AData.filePath("appdata").toUtf8());
    qputenv("SKETRA_SESSION_FILE", AData.filePath("host/session").toUtf8());
    qputenv("SKETRA_PROJECT_TYPE", "0");
    qputenv("SKETRA_PROJECT_ID", AProject);
    qunsetenv("SKETRA_CLOUD_URL");
    TIpcResult opened;
    HostBus = TMessageBus::Open(AData.filePath("run"), &opened);
    EditorBus = TMessageBus::Open(AData.filePath("run"), &opened);
    if (!HostBus || !EditorBus) {
      std::fprintf(stderr, "no message bus: %s\n", qPrintable(opened.Reason));
      return false;
    }
    THostSession session;
    session.Server = AService.BaseURL;
    session.UserID = TCloudServiceProcess::kAlice;
    session.NickName = QStringLiteral("张工");
    session.Token = AService.AliceToken;
    session.MsgEndpoint = HostBus->Handle();
    QString error;
    if (!session.Save(THostSession::FileName(), &error)) {
      std::fprintf(stderr, "no session: %s\n", qPrintable(error));
      return false;
    }
    return true;
  }
};

// Answers every message box the window shows (and prints its text) while ATimer runs.
inline void AnswerMessageBoxes(QTimer& ATimer) {
  QObject::connect(&ATimer, &QTimer::timeout, [] {
    if (auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "message: %s\n", qPrintable(box->LbInfo()->text()));
      box->BtnOkClick();
    }
  });
  ATimer.start(50);
}
