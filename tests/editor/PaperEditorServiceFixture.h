// The main window against the reference cloud service, as the host starts it: a session file for the
// session library, the project in the environment, the host's message endpoint beside the editor's.
// Shared by the window's tests against the service.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "canvas/view/TViewTextEditor.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextItem.h"
#include "editor/TFrmSaveDlg.h"
#include "editor/TIniFile.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TPaperListBox.h"
#include "editor/TVclMessageDlgForm.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/session/THostSession.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSketraLayer.h"
#include "tests/common/CloudClientForService.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/editor/ModalDriver.h"
#include "tests/host/ScopedEnv.h"
#include "uikit/TXGGroupBox.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGTitleControl.h"
#include "uikit/TXGToolButton.h"

namespace editor_service_test {

constexpr qint32 kAlice = TCloudServiceProcess::kAlice;
constexpr qint32 kBob = TCloudServiceProcess::kBob;
constexpr qint32 kProject = TCloudServiceProcess::kProject;

class PaperEditorServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    QString error;
    ASSERT_TRUE(FService.Start(&error)) << error.toStdString();
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.filePath("appdata").toUtf8());
    FSessionFile =
        std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", FData.filePath("host/session").toUtf8());
    FProjectType = std::make_unique<ScopedEnv>("SKETRA_PROJECT_TYPE", QByteArray("0"));
    FCloudURL = std::make_unique<ScopedEnv>("SKETRA_CLOUD_URL", std::nullopt);
    TIpcResult opened;
    FHostBus = TMessageBus::Open(FData.filePath("run"), &opened);
    ASSERT_TRUE(FHostBus) << opened.Reason.toStdString();
    FHostBus->OnMessage = [this](const TIpcMessage& AMessage) { FHostGot.push_back(AMessage); };
    FEditorBus = TMessageBus::Open(FData.filePath("run"), &opened);
    ASSERT_TRUE(FEditorBus) << opened.Reason.toStdString();
  }

  void TearDown() override {
    FEditor.reset();
    LineTileSize = 128;
  }

  void SignIn(qint32 AUser, const QString& AToken) {
    THostSession s;
    s.Server = FService.BaseURL;
    s.UserID = AUser;
    s.NickName = AUser == kAlice ? QStringLiteral("张工") : QStringLiteral("李工");
    s.Token = AToken;
    s.MsgEndpoint = FHostBus->Handle();
    QString error;
    ASSERT_TRUE(s.Save(THostSession::FileName(), &error)) << error.toStdString();
  }

  // Opens the editor for a project as the host would and waits until the download has ended.
  void Open(qint32 AUser, const QString& AToken, qint32 AProject = kProject) {
    SignIn(AUser, AToken);
    FProjectID.reset();  // before the next one saves the state it puts back
    FProjectID = std::make_unique<ScopedEnv>("SKETRA_PROJECT_ID", QByteArray::number(AProject));
    // Drafts that earlier steps left would be offered after the load; only draft tests keep them.
    if (!FKeepDrafts) {
      QDirIterator it(FData.filePath("appdata"), {QStringLiteral("Drafts")}, QDir::Dirs,
                      QDirIterator::Subdirectories);
      QStringList folders;
      while (it.hasNext()) folders << it.next();
      for (const QString& folder : folders) QDir(folder).removeRecursively();
    }
    FEditor = std::make_unique<TOstrelPaperEditor>(FEditorBus.get());
    FEditor->Cloud().SetBaseURL(FService.BaseURL);
    FEditor->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FEditor->StatusBar().Gauge()->isHidden(); }, 30000));
  }

  TSketraLayer* Sheet(qint32 APaperID) const { return FEditor->DrawPanel()->GetLayer(APaperID); }

  TIpcMessage Message(quint32 AMsg, qint64 AWParam, qint64 ALParam) const {
    TIpcMessage m;
    m.Msg = AMsg;
    m.WParam = static_cast<quint64>(AWParam);
    m.LParam = ALParam;
    return m;
  }

  struct TShownBox {
    QString Text;
    QString Title;
  };

  // Runs AAction while every message box that opens is answered with AAnswer (DR_None: closed by
  // its close button); the busy window of the save is left alone. Returns the boxes seen.
  static std::vector<TShownBox> Answering(TDialogResult AAnswer, const std::function<void()>& AAction) {
    std::vector<TShownBox> shown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = dynamic_cast<TVclMessageDlgForm*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      shown.push_back({box->LbInfo()->text(), box->Title()});
      if (AAnswer == DR_Yes || AAnswer == DR_OK)
        box->BtnOkClick();
      else if (AAnswer == DR_No && box->BtnDiscard()->isVisible())
        box->BtnDiscardClick();
      else if (AAnswer == DR_No || AAnswer == DR_Cancel)
        box->BtnCancleClick();
      else
        box->close();
    });
    answerer.start(20);
    AAction();
    return shown;
  }

  // Draws a rectangle and a short ink line on the sheet, as the user's editing would leave it.
  static void Draw(TSketraLayer* ASheet, const TFloatRect& ABox) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(DS_Rectangle);
    item->SetLocation(ABox);
    TInkLayer* tile = ASheet->CreateLineLayer(0, 0);
    ASSERT_NE(tile, nullptr);
    std::vector<quint32> row(static_cast<size_t>(tile->Width()), 0u);
    for (size_t x = 4; x < 40 && x < row.size(); ++x) row[x] = 0xFF0000FFu;
    tile->WriteRow(5, row.data());
    ASheet->SetModified(true);
  }

  TCloudServiceProcess FService{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData, FSessionFile, FProjectType, FProjectID, FCloudURL;
  std::unique_ptr<TMessageBus> FHostBus;
  std::unique_ptr<TMessageBus> FEditorBus;
  std::vector<TIpcMessage> FHostGot;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  bool FKeepDrafts = false;
};

}  // namespace editor_service_test
