#include "editor/TOstrelPaperEditor.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "canvas/PictureFileType.h"
#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/TSketraCloud.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/DialogOwner.h"
#include "editor/SketraCloudInstance.h"
#include "editor/TIniFile.h"
#include "editor/TProjectLoadWorker.h"
#include "editor/TSketraCloudSheetLink.h"
#include "editor/TStartButton.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmEraserSize.h"
#include "editor/TfrmSetPenStyte.h"
#include "editor/ToolWindowEvents.h"
#include "host/SketraUtils.h"
#include "host/TConfigPath.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/ipc/TIpcMessage.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraConfigList.h"
#include "records/TSketraPenStyte.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCursorFile.h"
#include "uikit/XGFonts.h"


TOstrelPaperEditor::TOstrelPaperEditor(TMessageBus* ABus, QWidget* AParent)
    : TVclTitleForm(AParent),
      FCloud(SketraCloud()),
      FBus(ABus),
      FCloudLink(std::make_unique<TSketraCloudSheetLink>(FCloud)),
      FProjectInfo(std::make_unique<TRspDownPaperProject>()),
      FHolds(this, [this] { ReplayHeldMessages(); }) {
  setObjectName(QStringLiteral("OstrelPaperEditor"));
  FormCreate();
}

TOstrelPaperEditor::~TOstrelPaperEditor() {
  FProjectLoad->StopWorker();
  FTmrSign.stop();
  // What changed since the last draft is written before the sheets go.
  FDrafts->CloseWriter(FIsFoceClose);
  // The cloud client outlives the window: nothing of it may call back into a window that is gone.
  FCloud.SetOnProjectDownProgress({});
  FCloud.SetOnProjectDownFinish({});
  FCloud.SetOnConfigDownloadFinish({});
  if (FBus != nullptr) FBus->OnMessage = nullptr;
  if (DefaultDialogOwner() == this) SetDefaultDialogOwner(nullptr);
  SetToolWindowEvents({});
  ClosePenStyteDlg();
  CloseEraserSizeDlg();
  delete FStartButton;
  FStartButton = nullptr;
  FSheetList->Settings().SavePaperBoxHeight();
  // The view lets go of the panel when it is freed; the panel goes before the widgets.
  FDrawPanel.reset();
}

// ---- creation ----------------------------------------------------------------------------------

void TOstrelPaperEditor::FormCreate() {
  FIsNotifyClose = false;
  TRegisteredMessages& names = TRegisteredMessages::Global();
  FAppCloseMessage = names.Register(QStringLiteral("TOstrel#CloseMessage"));
  FAppActiveMessage = names.Register(QStringLiteral("TOstrel#ActiveMessage"));
  FAppLoginMessage = names.Register(QStringLiteral("TOstrel#LoginMessage"));
  FAppDeleteProjectMessage = names.Register(QStringLiteral("TOstrel#DeleteProjectMessage"));
  FAppAddProjectPaperMessage = names.Register(QStringLiteral("TOstrel#AddProjectPaperMessage"));
  FAppUpdateProjectPaperMessage = names.Register(QStringLiteral("TOstrel#UpdateProjectPaperMessage"));
  if (FBus != nullptr) FBus->OnMessage = [this](const TIpcMessage& AMessage) { HostMessage(AMessage); };
  SetDefaultDialogOwner(this);

  setWindowTitle(QStringLiteral("Sketra"));
  SetCaptionOffSet(4);
  SetIsCaptionCenter(true);
  SetIsShowFormIcon(false);
  setMinimumSize(800, 600);
  resize(1024, 768);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  SetTitleColor(TitleColor());
  FHost->SetFixHeight(GetCaptionHeight());
  FHost->SetLineColor(Qt::white);
  FTitleCtl->SetButtonEvent([this] { DoMinimize(); },
                            [this] {
                              if (!isMaximized()) {
                                if (QScreen* s = screen()) setMaximumSize(s->availableGeometry().size());
                              }
                              DoMaximizeToggle();
                            },
                            [this] { close(); }, [this] { ReportClick(); });

  // The parts are given the drawing panel: it is made before them.
  FDrawPanel = std::make_unique<T2DDrawPanel>();
  FToolBar = std::make_unique<TEditorToolBar>(static_cast<TEditorToolBarHost&>(*this), *FDrawPanel, FHolds,
                                              *this, *FHost, GetCaptionHeight(), TitleColor());
  auto* body = new QWidget(FHost);
  auto* rows = new QVBoxLayout(FHost);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(body, 1);
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  columns->addWidget(FToolBar->BuildPlToolBar(body));
  FPlDrawControl = new TXGPanel(body);
  FPlDrawControl->setObjectName(QStringLiteral("PlDrawControl"));
  FPlDrawControl->SetShowFrame(false);
  columns->addWidget(FPlDrawControl, 1);
  FToolBar->BuildToolBar();
  FStatusBar = std::make_unique<TEditorStatusBar>(static_cast<TEditorStatusBarHost&>(*this), *FDrawPanel,
                                                  *FProjectInfo, *this, FHost);
  rows->addWidget(FStatusBar->PanelBottom());
  FToolBar->BuildMenus();
  FStatusBar->BuildMenus();
  FToolBar->ConnectButtons();

  // The drawing view fills its panel.
  FDrawPanel->SetCloud(FCloudLink.get());
  FProjectLoad = std::make_unique<TProjectLoad>(static_cast<TProjectLoadHost&>(*this), this, *FStatusBar->Gauge(),
                                                *FDrawPanel, FCloud, *FProjectInfo);
  FPaintBox = new TPaintBox32Ex(FPlDrawControl);
  FPaintBox->setObjectName(QStringLiteral("PaintBox"));
  auto* fill = new QHBoxLayout(FPlDrawControl);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(FPaintBox);
  FPaintBox->SetDrawPanel(FDrawPanel.get());
  FPaintBox->SetHorzScrollBarParent(FStatusBar->PlHorzScrollBar());
  FMarkup = std::make_unique<TEditorMarkup>(static_cast<TEditorMarkupHost&>(*this), this, *FPlDrawControl,
                                            *FPaintBox, *FDrawPanel, *FStatusBar->Gauge(), FHolds, FCloud,
                                            *FProjectInfo);
  FKeys = std::make_unique<TEditorKeys>(static_cast<TEditorKeysHost&>(*this), *FToolBar, *FDrawPanel,
                                        *FPaintBox, *this);
  TSheetListHost& sheetListHost = *this;
  FSheetList = std::make_unique<TSheetListPanel>(*this, *FHost, *FPlDrawControl, *FPaintBox, *FDrawPanel,
                                                 FCloud, *FProjectInfo, FHolds, sheetListHost);
  FDrawPanel->OnDrawObject = [this](void*) { FToolBar->UpdateControl(); };
  FDrawPanel->OnRemoveLayer = [this](TSketraLayer* ALayer) { DoRemoveLayer(ALayer); };
  FDrawPanel->OnSheetModified = [this](TSketraLayer* ALayer) { FDrafts->DraftSheetChanged(ALayer); };
  FSaveFlow = std::make_unique<TSaveFlow>(*FDrawPanel, FCloud, *FProjectInfo, *this,
                                          static_cast<TSaveFlowHost&>(*this));
  FDrafts = std::make_unique<TDraftKeeper>(*FDrawPanel, FHolds, *this, static_cast<TDraftKeeperHost&>(*this));
  FDrawPanel->OnChageScaleEvent = [this] { FStatusBar->DoScaleChanged(); };
  FDrawPanel->OnRightGesture = [this] { FSheetList->CreateNewSketra(kDefaultPaperColor); };
  // The panel is in the middle of its work when it asks for these boxes.
  FDrawPanel->OnLoadErrorEvent = [this](const QString& AFileName) {
    qWarning().noquote() << "base picture" << AFileName << "is no picture the editor can read";
    const TSheetHold hold(FHolds);
    ShowMessageDlg(QStringLiteral("不支持的底图文件格式"), DT_Error, this);
  };
  FDrawPanel->OnShowMessage = [this](const QString& AText) {
    const TSheetHold hold(FHolds);
    ShowMessageDlg(AText, DT_Hint, this);
  };
  FDrawPanel->OnTipText = [this](const QString& AText) { SetTipInfo(AText); };
  FDrawPanel->OnToolPopup = [this](TToolPopupKind AKind) {
    if (AKind == TToolPopupKind::EraserSize)
      ShowEraserSizeDlg(CurrentSheet());
    else
      ShowPenStyteDlg(CurrentSheet());
  };
  FDrawPanel->OnCloseToolPopups = [] {
    ClosePenStyteDlg();
    CloseEraserSizeDlg();
  };
  TToolWindowEvents toolWindows = ToolWindowEvents();
  // The pen style window's colours and widths act as the tool bar's own.
  toolWindows.OnColorClick = [this](TXGColorButton*, T2DPenColor AColor) { FToolBar->ApplyPenColor(AColor); };
  toolWindows.OnWidthClick = [this](TXGToolButton*, int AWidth) { FToolBar->ApplyPenWidth(AWidth); };
  toolWindows.OnClosed = [this] { FDrawPanel->SetToolPopupOpen(false); };
  SetToolWindowEvents(toolWindows);

  FCloud.SetOnProjectDownProgress([this](TSketraCloud* Sender, qint32 AProgress) {
    FProjectLoad->DoProjectDownProgress(Sender, AProgress);
  });
  FCloud.SetOnProjectDownFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    FProjectLoad->DoProjectDownFinish(Sender, AErrorID, AID);
  });
  FCloud.SetOnConfigDownloadFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    FProjectLoad->DoConfigDownloadFinish(Sender, AErrorID, AID);
  });

  // The floating start button opens the system menu just under itself.
  FStartButton = new TStartButton(this);
  FStartButton->setObjectName(QStringLiteral("StartButton"));
  FStartButton->OnClick = [this](TStartButton* Sender) {
    const QPoint at = Sender->MenuPoint();
    FToolBar->PpMenuSystem()->Popup(at.x(), at.y());
  };
  // The click on the button made it the active window: once its menu is gone (Esc, a click
  // elsewhere, an item) the editor takes the keyboard back, unless the user went to another program.
  FToolBar->PpMenuSystem()->OnHide = [this](TXGPopupMenu*) {
    if (FStartButton == nullptr || QApplication::activeWindow() != FStartButton) return;
    activateWindow();
    if (focusWidget() == nullptr) FPaintBox->setFocus(Qt::OtherFocusReason);
  };

  FTmrSign.setInterval(10000);
  QObject::connect(&FTmrSign, &QTimer::timeout, this, [this] { tmrSignTimer(); });
  FTmrSign.start();

  FToolBar->InitSkin();
  FToolBar->UpdateControl();
}

QWidget* TOstrelPaperEditor::Component(const QString& AName) const {
  return findChild<QWidget*>(AName);
}

// ---- start-up and the project download ------------------------------------------------------------

void TOstrelPaperEditor::DoInitFormFinish() {
  TVclTitleForm::DoInitFormFinish();
  FStartButton->move(x() + 10, y() + 10);
  FStartButton->show();
  TClientProjectInfo project{};
  OstrelGetProjectInfo(&project);
  TClientUserSignInfo user{};
  OstrelReadUserSignInfo(0, &user);
  FMyOstrelID = user.MyOstrelID;
  FCloud.SetUserSignInfo(user);
  if (project.ProjectType != 0) {
    FStatusBar->ShowProjectState(TEditorStatusBar::kInvalidProjectType);
  } else {
    FCloud.SetProjectID(project.ProjectID);
    FCloud.DownPaperProject(project.ProjectID);
  }
  FToolBar->UpdateControl();
}

void TOstrelPaperEditor::ProjectLoadFinished() {
  // The caption names the project once it is there to work on (a host waits for it).
  setWindowTitle(QStringLiteral("%1 - %2(%3) - Sketra")
                     .arg(FProjectInfo->ProjectName(), FProjectInfo->GroupName(),
                          QString::number(FProjectInfo->GroupID())));
  FHost->update();
  FSheetList->Settings().LoadPaperListSort();
  FSheetList->Settings().LoadPaperListVisible();
  FSheetList->Settings().LoadPaperListCur();
  FSheetList->LoadWashStrength();
  FDrawPanel->SetInited(true);
  FPaintBox->UpdateScrollBars();
  FStatusBar->ShowProjectState(0);
  FDrawPanel->RepaintView();
  FSheetList->PnlShowPaperList()->show();
  FStatusBar->BtnSacleNum()->show();
  FStatusBar->Bevel()->show();
  FSheetList->LayoutPaperList();
  FToolBar->UpdateControl();
  // Asked once the window has shown the loaded project.
  if (IsAllowWork())
    QMetaObject::invokeMethod(
        this, [this] { FDrafts->OfferDrafts(); }, Qt::QueuedConnection);
  // What the host asked about single sheets while they were coming in, in the order it came.
  if (!FSaveFlow->IsSaving()) {
    std::vector<TIpcMessage> pending;
    pending.swap(FPendingHostMessages);
    for (const TIpcMessage& message : pending) HostMessage(message);
  }
}

std::vector<QWidget*> TOstrelPaperEditor::ViewOverlays() const {
  return {FSheetList->GBPaperList(), FSheetList->PnlShowPaperList()};
}

bool TOstrelPaperEditor::IsAllowWork() const {
  return FProjectLoad->IsAllowWork();
}

void TOstrelPaperEditor::DoRemoveLayer(TSketraLayer* ALayer) {
  // The sheet is gone: only its address is left to forget.
  FProjectLoad->SheetRemoved(ALayer);
  FDrafts->SheetRemoved(ALayer);
  // The tool windows beside the drawing act on the sheet they were opened for.
  if (TfrmSetPenStyte* penStyle = PenStyteDlg(); penStyle != nullptr && penStyle->PaperLayer() == ALayer)
    ClosePenStyteDlg();
  if (TfrmEraserSize* eraser = EraserSizeDlg(); eraser != nullptr && eraser->PaperLayer() == ALayer)
    CloseEraserSizeDlg();
  // Another sheet than the current one going leaves the user where he was.
  if (FDrawPanel->CurPaperLayer() == nullptr || FDrawPanel->CurPaperLayer() == ALayer)
    FDrawPanel->SelectNextCurPaperLayer();
  FToolBar->UpdateControl();
  FStatusBar->ShowProjectState(0);
}

// ---- the host ---------------------------------------------------------------------------------------

void TOstrelPaperEditor::HostMessage(const TIpcMessage& AMessage) {
  const quint32 msg = AMessage.Msg;
  if (msg == 0) return;
  // The worker holds the sheets while it saves: nothing may remove or reload one under it.
  if (FSaveFlow->IsSaving()) {
    FPendingHostMessages.push_back(AMessage);
    return;
  }
  // While the sheets come in, or while a command holds one, removing or reloading a sheet waits.
  if ((FProjectLoad->IsProjectLoading() || FHolds.IsHeld()) &&
      ((msg == FAppDeleteProjectMessage && AMessage.LParam != 0) || msg == FAppUpdateProjectPaperMessage ||
       msg == FAppAddProjectPaperMessage)) {
    FPendingHostMessages.push_back(AMessage);
    return;
  }
  const auto wParam = static_cast<qint64>(AMessage.WParam);
  if (msg == FAppCloseMessage) {
    if (wParam == CloudUserID()) {
      FIsNotifyClose = true;
      FTmrSign.stop();
      close();
    }
  } else if (msg == FAppActiveMessage) {
    if (wParam == CloudUserID() && AMessage.LParam == FProjectInfo->ProjectID() &&
        FProjectInfo->ProjectID() > 0) {
      Restore();
      PostToHost(FAppActiveMessage, FBus != nullptr ? static_cast<quint64>(FBus->Handle()) : 0, 0);
    }
  } else if (msg == FAppLoginMessage) {
    ReloadUserSignInfo();
  } else if (msg == FAppDeleteProjectMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0) {
      if (AMessage.LParam == 0) {
        FIsFoceClose = true;
        close();
      } else if (AMessage.LParam > 0 && AMessage.LParam <= std::numeric_limits<qint32>::max()) {
        const auto paperID = static_cast<qint32>(AMessage.LParam);
        FProjectLoad->ForgetPaperLayer(paperID);
        TSketraLayer* sheet = FDrawPanel->GetLayer(paperID);
        if (sheet != nullptr && sheet->Modified()) {
          // Whoever deleted it on the cloud cannot throw away work that was never saved: the sheet
          // and its draft stay while the window is open, and a save of it says the sheet is gone.
          qWarning() << "sheet" << paperID << "was deleted on the cloud; its unsaved changes are kept";
          const TSheetHold hold(FHolds);
          ShowMessageDlg(QStringLiteral("硫酸纸「%1」已在云端被删除，您未保存的修改会保留到关闭窗口为止。")
                             .arg(sheet->Config()->PaperName()),
                         DT_Hint, this);
        } else {
          if (sheet != nullptr) {
            FDrafts->DropDraft(sheet);
            // The rows under the one that goes move up with the sheets they show.
            const TPaperLayerList& list = FDrawPanel->PaperLayerList();
            if (list.Count() - 1 - list.IndexOf(sheet) < FSheetList->LastIndex())
              FSheetList->SetLastIndex(FSheetList->LastIndex() - 1);
          }
          FDrawPanel->Remove2DLayer(paperID);
          FSheetList->RefreshPaperList();
          FSheetList->SelectLastIndex();
        }
      }
    }
  } else if (msg == FAppAddProjectPaperMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0 && AMessage.LParam > 0 &&
        AMessage.LParam <= std::numeric_limits<qint32>::max())
      FProjectLoad->AddPaperLayer(static_cast<qint32>(AMessage.LParam));
  } else if (msg == FAppUpdateProjectPaperMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0 && AMessage.LParam > 0 &&
        AMessage.LParam <= std::numeric_limits<qint32>::max())
      FProjectLoad->UpdatePaperLayer(static_cast<qint32>(AMessage.LParam));
  }
}

void TOstrelPaperEditor::ReplayHeldMessages() {
  if (FHolds.IsHeld() || FSaveFlow->IsSaving()) return;
  // In the order they came; whatever is still to wait for (a load) keeps them again.
  std::vector<TIpcMessage> pending;
  pending.swap(FPendingHostMessages);
  for (const TIpcMessage& message : pending) HostMessage(message);
  // Sheets read meanwhile, after the removals that came with them.
  FProjectLoad->AttachHeldSheets();
}

bool TOstrelPaperEditor::IsSheetAttachHeld() const {
  return FHolds.IsHeld() || FSaveFlow->IsSaving();
}

void TOstrelPaperEditor::SheetAddedOnTop() {
  // The rows under the new top row show the sheets they showed before, one lower.
  if (FDrawPanel->PaperLayerList().Count() > 1) FSheetList->SetLastIndex(FSheetList->LastIndex() + 1);
  FSheetList->RefreshPaperList();
  FSheetList->SelectLastIndex();
}

bool TOstrelPaperEditor::IsRemovalPending(qint32 APaperID) const {
  if (APaperID <= 0) return false;
  return std::any_of(FPendingHostMessages.begin(), FPendingHostMessages.end(),
                     [&](const TIpcMessage& AMessage) {
                       return AMessage.Msg == FAppDeleteProjectMessage && AMessage.LParam == APaperID &&
                              static_cast<qint64>(AMessage.WParam) == FProjectInfo->ProjectID() &&
                              FProjectInfo->ProjectID() > 0;
                     });
}

void TOstrelPaperEditor::ReloadUserSignInfo() {
  if (FMyOstrelID <= 0) return;
  TClientUserSignInfo user{};
  if (OstrelReadUserSignInfo(FMyOstrelID, &user)) FCloud.SetUserSignInfo(user);
}

void TOstrelPaperEditor::tmrSignTimer() {
  FCloud.ReadUserSignInfo(FMyOstrelID);
  if (OstrelGetClientState(FMyOstrelID) != 0) return;
  // As if the host had asked: the close message to this window, handled after this tick.
  TIpcMessage close;
  close.Msg = FAppCloseMessage;
  close.WParam = static_cast<quint64>(static_cast<qint64>(CloudUserID()));
  QMetaObject::invokeMethod(
      this, [this, close] { HostMessage(close); }, Qt::QueuedConnection);
}

void TOstrelPaperEditor::ReportClick() {
  PostToHost(5069, 4, 0);
}

void TOstrelPaperEditor::PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam) {
  const qint64 host = static_cast<qint64>(OstrelGetMsgHandle(FMyOstrelID));
  if (FBus == nullptr || host <= 0) {
    qWarning() << "message" << AMsg << "not sent: no message endpoint of the host for user" << FMyOstrelID;
    return;
  }
  TIpcMessage message;
  message.Msg = AMsg;
  message.WParam = AWParam;
  message.LParam = ALParam;
  const TIpcResult sent = FBus->Post(host, message);
  if (!sent) qWarning().noquote() << "message" << AMsg << "not sent to the host:" << sent.Reason;
}

// ---- window events ----------------------------------------------------------------------------------

void TOstrelPaperEditor::resizeEvent(QResizeEvent* e) {
  TVclTitleForm::resizeEvent(e);
  if (InitFormFinish()) {
    FSheetList->LayoutPaperList();
    FPaintBox->UpdateScrollBars();
  }
}

void TOstrelPaperEditor::closeEvent(QCloseEvent* e) {
  if (!FSaveFlow->FormCloseQuery(FIsNotifyClose, FIsFoceClose)) {
    e->ignore();
    return;
  }
  TVclTitleForm::closeEvent(e);
  // A load under way stops here: nothing more is attached to a window that is gone.
  if (e->isAccepted()) FProjectLoad->StopProjectLoad();
  // Closing after a failed or declined save: the drafts keep the changes for the next start.
  if (e->isAccepted()) FDrafts->WriteDraftsOnClose(FIsFoceClose);
  // Hidden before the close ends, so the program ends with its last window: a visible start
  // button would keep it running with nothing to click but a menu.
  if (e->isAccepted() && FStartButton != nullptr) FStartButton->hide();
}

void TOstrelPaperEditor::showEvent(QShowEvent* e) {
  TVclTitleForm::showEvent(e);
  FKeys->WatchKeyWindow(windowHandle());
}

void TOstrelPaperEditor::wheelEvent(QWheelEvent* e) {
  if (FKeys->FormMouseWheel(e->angleDelta().y()))
    e->accept();
  else
    TVclTitleForm::wheelEvent(e);
}

void TOstrelPaperEditor::moveEvent(QMoveEvent* e) {
  TVclTitleForm::moveEvent(e);
  // The floating start button rides on the window's top-left corner.
  if (FStartButton != nullptr) FStartButton->move(x() + 10, y() + 10);
}

// ---- helpers --------------------------------------------------------------------------------------

TSketraLayer* TOstrelPaperEditor::CurrentSheet() const {
  return FDrawPanel ? FDrawPanel->CurPaperLayer() : nullptr;
}

qint32 TOstrelPaperEditor::CloudUserID() const {
  return FCloud.UserSignInfo().MyOstrelID;
}

// ---- what the parts ask of the window ------------------------------------------------------------

void TOstrelPaperEditor::SetTipInfo(const QString& AText) {
  QLabel* tip = FStatusBar->LbTipInfo();
  if (AText.isEmpty()) {
    tip->clear();
    tip->hide();
    return;
  }
  tip->setText(AText);
  tip->show();
}

void TOstrelPaperEditor::QueueClose() {
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

void TOstrelPaperEditor::RestoreMinimized() {
  if (isMinimized()) Restore();
}

bool TOstrelPaperEditor::IsSaveEnabled() const {
  return FToolBar->BtnSave()->isEnabled();
}

void TOstrelPaperEditor::DropDraft(TSketraLayer* ASheet) {
  FDrafts->DropDraft(ASheet);
}

void TOstrelPaperEditor::DiscardDrafts() {
  FDrafts->DiscardDrafts();
}

bool TOstrelPaperEditor::DraftsKeepUnsavedWork() {
  return FDrafts->DraftsKeepUnsavedWork();
}

bool TOstrelPaperEditor::IsSaving() const {
  return FSaveFlow->IsSaving();
}

bool TOstrelPaperEditor::AnySheetModified() const {
  return FSaveFlow->AnySheetModified();
}

void TOstrelPaperEditor::btnSavePicClick() {
  FSaveFlow->SaveAll();
}

void TOstrelPaperEditor::UpdateControl() {
  FToolBar->UpdateControl();
}

void TOstrelPaperEditor::ShowProjectState(int ACode) {
  FStatusBar->ShowProjectState(ACode);
}

void TOstrelPaperEditor::UpdateTipInfo(TSketraLayer* ASheet) {
  FStatusBar->UpdateTipInfo(ASheet);
}

void TOstrelPaperEditor::BtnCopyToCloudClick() {
  FSaveFlow->BtnCopyToCloudClick();
}

TMarkupListPanel* TOstrelPaperEditor::MarkupList() const {
  return FMarkup->MarkupList();
}

void TOstrelPaperEditor::ShowMarkupList(bool AShow) {
  FMarkup->ShowMarkupList(AShow);
}

void TOstrelPaperEditor::MarkupListChanged() {
  FMarkup->MarkupListChanged();
}

void TOstrelPaperEditor::ExportMarkupClick(TExportKind AKind) {
  FMarkup->ExportMarkupClick(AKind);
}

TSketraLayer* TOstrelPaperEditor::CreateNewSketra(TColor32 AColor) {
  return FSheetList->CreateNewSketra(AColor);
}

bool TOstrelPaperEditor::IsPaperNameUnique(const QString& AName, int ASkipIndex) const {
  return FSheetList->IsPaperNameUnique(AName, ASkipIndex);
}

void TOstrelPaperEditor::RefreshPaperList() {
  FSheetList->RefreshPaperList();
}

void TOstrelPaperEditor::LayoutPaperList() {
  FSheetList->LayoutPaperList();
}

void TOstrelPaperEditor::SavePaperListSort() {
  FSheetList->Settings().SavePaperListSort();
}

void TOstrelPaperEditor::SavePaperListVisible() {
  FSheetList->Settings().SavePaperListVisible();
}

bool TOstrelPaperEditor::IsShowPaperList() const {
  return FSheetList->IsShowPaperList();
}

void TOstrelPaperEditor::ShowPaperList(bool AShow) {
  FSheetList->ShowPaperList(AShow);
}

int TOstrelPaperEditor::SelectedPaperRow() const {
  return FSheetList->SelectedPaperRow();
}

void TOstrelPaperEditor::nTopClick() {
  FSheetList->nTopClick();
}

void TOstrelPaperEditor::nBottomClick() {
  FSheetList->nBottomClick();
}

void TOstrelPaperEditor::nUpClick() {
  FSheetList->nUpClick();
}

void TOstrelPaperEditor::nDownClick() {
  FSheetList->nDownClick();
}

QCursor TOstrelPaperEditor::EditorCursor(int AId) const {
  return FToolBar->EditorCursor(AId);
}

void TOstrelPaperEditor::BtnPaperPicClick() {
  FToolBar->BtnPaperPicClick();
}
