#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/TOstrelPaperEditor.h"
#include "tests/host/ScopedEnv.h"

// The settings a window of its own needs: its data under a temporary folder, no session from a host,
// and a project type that starts no download behind the test's back.
struct TOfflineEditorEnv {
  std::unique_ptr<ScopedEnv> AppData, Session, ProjectType;
};

// Shows an editor window whose requests go to a port nobody listens on, signed in as AUser for project
// 1; the test lays out the picture and the sheets itself. Null (with a test failure) when the window
// did not finish its start. AEnv must outlive the window.
inline std::unique_ptr<TOstrelPaperEditor> OpenOfflineEditor(const QTemporaryDir& AData,
                                                             TOfflineEditorEnv& AEnv, qint32 AUser) {
  AEnv.AppData = std::make_unique<ScopedEnv>("APPDATA", AData.path().toUtf8());
  AEnv.Session = std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", AData.filePath("no-session").toUtf8());
  AEnv.ProjectType = std::make_unique<ScopedEnv>("SKETRA_PROJECT_TYPE", QByteArray("3"));
  auto editor = std::make_unique<TOstrelPaperEditor>(nullptr);
  // Nothing listens there: any request the window sent would fail.
  editor->Cloud().SetBaseURL(QStringLiteral("http://127.0.0.1:9"));
  editor->show();
  if (!QTest::qWaitFor([&] { return editor->InitFormFinish(); }, 5000)) {
    ADD_FAILURE() << "the window did not finish its start";
    return nullptr;
  }
  // Signed in as the host would have it (the start read nobody from the session).
  editor->Cloud().SetUser(AUser, QStringLiteral("张工"), QStringLiteral("token"));
  editor->Cloud().SetProjectID(1);
  return editor;
}
