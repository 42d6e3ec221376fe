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
#include <QVBoxLayout>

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
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCursorFile.h"
#include "uikit/XGFonts.h"

namespace {

// Project states shown by ShowProjectState.
constexpr int kInvalidProjectType = 257;

// Whether loading nothing over the sheet would lose anything: items, ink or unsaved changes.
bool SheetHasContent(const TSketraLayer& ASheet) {
  if (ASheet.Modified() || ASheet.DrawObjectList().Count() > 0) return true;
  for (int i = 0; i < ASheet.LineLayerCount(); ++i)
    if (const TInkLayer* tile = ASheet.LineLayer(i); tile != nullptr && tile->AnyInk()) return true;
  return false;
}

}  // namespace

TOstrelPaperEditor::TOstrelPaperEditor(TMessageBus* ABus, QWidget* AParent)
    : TVclTitleForm(AParent),
      FCloud(SketraCloud()),
      FBus(ABus),
      FCloudLink(std::make_unique<TSketraCloudSheetLink>(FCloud)),
      FProjectInfo(std::make_unique<TRspDownPaperProject>()),
      FHolds(this, [this] { ReplayHeldMessages(); }),
      FLoadWorker(std::make_unique<TProjectLoadWorker>()) {
  setObjectName(QStringLiteral("OstrelPaperEditor"));
  FormCreate();
}

TOstrelPaperEditor::~TOstrelPaperEditor() {
  // The load's thread ends before anything it would hand its sheets to goes.
  FLoadWorker->Stop();
  FTmrAttach.stop();
  FTmrSign.stop();
  // What changed since the last draft is written before the sheets go.
  FTmrDraft.stop();
  if (!FIsFoceClose && !FDraftsDiscarded) WriteDrafts(true);
  FDraftWriter.reset();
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

  BuildCaptionButtons();
  auto* body = new QWidget(FHost);
  auto* rows = new QVBoxLayout(FHost);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(body, 1);
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  FPlToolBar = new TXGPanel(body);
  FPlToolBar->setObjectName(QStringLiteral("PlToolBar"));
  FPlToolBar->setFixedWidth(72);
  FPlToolBar->SetColor(ToolBarColor());
  FPlToolBar->SetShowFrame(false);
  columns->addWidget(FPlToolBar);
  FPlDrawControl = new TXGPanel(body);
  FPlDrawControl->setObjectName(QStringLiteral("PlDrawControl"));
  FPlDrawControl->SetShowFrame(false);
  columns->addWidget(FPlDrawControl, 1);
  BuildToolBar();
  BuildBottomBar();
  rows->addWidget(FPanelBottom);
  BuildMenus();
  ConnectButtons();

  // The drawing view fills its panel.
  FDrawPanel = std::make_unique<T2DDrawPanel>();
  FDrawPanel->SetCloud(FCloudLink.get());
  FPaintBox = new TPaintBox32Ex(FPlDrawControl);
  FPaintBox->setObjectName(QStringLiteral("PaintBox"));
  auto* fill = new QHBoxLayout(FPlDrawControl);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(FPaintBox);
  FPaintBox->SetDrawPanel(FDrawPanel.get());
  FPaintBox->SetHorzScrollBarParent(FPlHorzScrollBar);
  InstallInputHooks();
  TSheetListHost& sheetListHost = *this;
  FSheetList = std::make_unique<TSheetListPanel>(*this, *FHost, *FPlDrawControl, *FPaintBox, *FDrawPanel,
                                                 FCloud, *FProjectInfo, FHolds, sheetListHost);
  FDrawPanel->OnDrawObject = [this](void*) { UpdateControl(); };
  FDrawPanel->OnRemoveLayer = [this](TSketraLayer* ALayer) { DoRemoveLayer(ALayer); };
  FDrawPanel->OnSheetModified = [this](TSketraLayer* ALayer) { DraftSheetChanged(ALayer); };
  // What the writer did reaches this window on its own thread; the user hears of a draft lost.
  FDraftWriter =
      std::make_unique<TSheetDraftWriter>([this](const QString& AFile, bool AOk, bool AWrite, int AErrno) {
        if (!AWrite) return;
        QMetaObject::invokeMethod(
            this, [this, AFile, AOk, AErrno] { DraftWritten(AFile, AOk, AErrno); }, Qt::QueuedConnection);
      });
  FTmrDraft.setSingleShot(true);
  FTmrDraft.setInterval(2000);
  connect(&FTmrDraft, &QTimer::timeout, this, [this] { WriteDrafts(); });
  FDrawPanel->OnChageScaleEvent = [this] { DoScaleChanged(); };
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
  toolWindows.OnColorClick = [this](TXGColorButton*, T2DPenColor AColor) { ApplyPenColor(AColor); };
  toolWindows.OnWidthClick = [this](TXGToolButton*, int AWidth) { ApplyPenWidth(AWidth); };
  toolWindows.OnClosed = [this] { FDrawPanel->SetToolPopupOpen(false); };
  SetToolWindowEvents(toolWindows);

  FCloud.SetOnProjectDownProgress(
      [this](TSketraCloud* Sender, qint32 AProgress) { DoProjectDownProgress(Sender, AProgress); });
  FCloud.SetOnProjectDownFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    DoProjectDownFinish(Sender, AErrorID, AID);
  });
  FCloud.SetOnConfigDownloadFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    DoConfigDownloadFinish(Sender, AErrorID, AID);
  });

  // The floating start button opens the system menu just under itself.
  FStartButton = new TStartButton(this);
  FStartButton->setObjectName(QStringLiteral("StartButton"));
  FStartButton->OnClick = [this](TStartButton* Sender) {
    const QPoint at = Sender->MenuPoint();
    FPpMenuSystem->Popup(at.x(), at.y());
  };
  // The click on the button made it the active window: once its menu is gone (Esc, a click
  // elsewhere, an item) the editor takes the keyboard back, unless the user went to another program.
  FPpMenuSystem->OnHide = [this](TXGPopupMenu*) {
    if (FStartButton == nullptr || QApplication::activeWindow() != FStartButton) return;
    activateWindow();
    if (focusWidget() == nullptr) FPaintBox->setFocus(Qt::OtherFocusReason);
  };

  FTmrAttach.setSingleShot(true);
  FTmrAttach.setInterval(0);
  connect(&FTmrAttach, &QTimer::timeout, this, [this] { AttachNextSheet(); });

  FTmrSign.setInterval(10000);
  QObject::connect(&FTmrSign, &QTimer::timeout, this, [this] { tmrSignTimer(); });
  FTmrSign.start();

  InitSkin();
  UpdateControl();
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
    ShowProjectState(kInvalidProjectType);
  } else {
    FCloud.SetProjectID(project.ProjectID);
    FCloud.DownPaperProject(project.ProjectID);
  }
  UpdateControl();
}

void TOstrelPaperEditor::DoProjectDownProgress(TSketraCloud*, qint32 AProgress) {
  FGauge->setValue(AProgress);
}

void TOstrelPaperEditor::DoConfigDownloadFinish(TSketraCloud*, qint32 AErrorID, qint32 APaperID) {
  if (AErrorID != 0) {
    ShowProjectState(AErrorID);
    // Nothing was loaded over the sheet; what it holds stays, and the user learns that it did.
    const TSketraLayer* sheet = FDrawPanel->GetLayer(APaperID);
    if (sheet != nullptr && SheetHasContent(*sheet))
      ShowMessageDlg(QStringLiteral("未能从云端下载硫酸纸「%1」的文件，已保留当前内容。")
                         .arg(sheet->Config()->PaperName()),
                     DT_Hint, this);
    return;
  }
  // Only over the loaded base picture: the file the project load opened.
  if (FBasePictureFile.isEmpty() || !QFileInfo::exists(FBasePictureFile)) return;
  FProjectInfo->CopyFrom(FCloud.PaperProjectInfo().get());
  const TSketraConfigList* list = FProjectInfo->PaperList();
  const TSketraConfigItem* record = nullptr;
  for (int i = 0; list != nullptr && i < list->Count() && record == nullptr; ++i) {
    if (list->GetItem(i)->PaperID() == APaperID) record = list->GetItem(i);
  }
  if (record == nullptr) return;
  TSketraLayer* sheet = FDrawPanel->GetLayer(APaperID);
  // Loading empties the sheet first: with no archive to load, its items and ink (perhaps work whose
  // first upload failed) are kept, and the user is told why the sheet did not change.
  QString kept;
  if (sheet != nullptr) {
    if (record->DownURL().trimmed().isEmpty())
      kept = QStringLiteral("云端还没有硫酸纸「%1」的文件，已保留当前内容。");
    else if (!QFileInfo(sheet->ArchiveFileName()).isFile())
      kept = QStringLiteral("未能从云端下载硫酸纸「%1」的文件，已保留当前内容。");
  }
  if (sheet == nullptr) sheet = FDrawPanel->Create2DLayer(PaperColorOf(record->Color()));
  sheet->Config()->CopyFrom(record);
  if (kept.isEmpty()) sheet->LoadConfig();
  sheet->SetVisible(true);
  FDrawPanel->RepaintView();
  FSheetList->RefreshPaperList();
  UpdateControl();
  // An empty sheet loses nothing: it stays as quiet as a load of nothing.
  if (!kept.isEmpty() && SheetHasContent(*sheet))
    ShowMessageDlg(kept.arg(sheet->Config()->PaperName()), DT_Hint, this);
}

// ---- state shown to the user ----------------------------------------------------------------------

void TOstrelPaperEditor::ShowProjectState(int ACode) {
  if (ACode == 0) {
    FDrawPanel->SetProjectString(QStringLiteral("底图创建：%1(%2)  %3")
                                     .arg(FProjectInfo->CreatorName(),
                                          QString::number(FProjectInfo->CreatorOstrelID()),
                                          TimeStampToStr(FProjectInfo->UploadTime())));
    return;
  }
  const QString text = ACode == kInvalidProjectType
                           ? QStringLiteral("无效的项目类型")
                           : QStringLiteral("提示：加载项目失败，错误码 %1").arg(ACode);
  FDrawPanel->SetProjectString(text);
  FLbTipInfo->setText(text);
  FLbTipInfo->show();
}

void TOstrelPaperEditor::UpdateTipInfo(TSketraLayer* ASheet) {
  if (ASheet == nullptr) {
    FLbTipInfo->clear();
    FLbTipInfo->hide();
    return;
  }
  if (ASheet != CurrentSheet()) return;
  FLbTipInfo->show();
  const bool visible = ASheet->Visible();
  if (ASheet->CanEdit()) {
    if (visible) {
      FLbTipInfo->clear();
      FLbTipInfo->hide();
    } else {
      FLbTipInfo->setText(QStringLiteral("当前硫酸纸被隐藏，无法添加标注。"));
    }
    return;
  }
  const bool manager = FProjectInfo->GroupManagerOstrelID() == CloudUserID();
  if (manager)
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑，您是当前云组组长可以删除该硫酸纸。")
                                : QStringLiteral("当前硫酸纸被隐藏，您是当前云组组长可以删除该硫酸纸。"));
  else
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑。")
                                : QStringLiteral("当前硫酸纸被隐藏，而且您无权编辑。"));
}

void TOstrelPaperEditor::DoRemoveLayer(TSketraLayer* ALayer) {
  // The sheet is gone: only its address is left to forget.
  std::replace(FLoadSheets.begin(), FLoadSheets.end(), ALayer, static_cast<TSketraLayer*>(nullptr));
  FDraftDirty.erase(ALayer);
  FDraftLocalIDs.erase(ALayer);
  FDraftFiles.erase(ALayer);
  // The tool windows beside the drawing act on the sheet they were opened for.
  if (TfrmSetPenStyte* penStyle = PenStyteDlg(); penStyle != nullptr && penStyle->PaperLayer() == ALayer)
    ClosePenStyteDlg();
  if (TfrmEraserSize* eraser = EraserSizeDlg(); eraser != nullptr && eraser->PaperLayer() == ALayer)
    CloseEraserSizeDlg();
  FDrawPanel->SelectNextCurPaperLayer();
  UpdateControl();
  ShowProjectState(0);
}

// ---- the host ---------------------------------------------------------------------------------------

void TOstrelPaperEditor::HostMessage(const TIpcMessage& AMessage) {
  const quint32 msg = AMessage.Msg;
  if (msg == 0) return;
  // The worker holds the sheets while it saves: nothing may remove or reload one under it.
  if (FIsSaving) {
    FPendingHostMessages.push_back(AMessage);
    return;
  }
  // While the sheets come in, or while a command holds one, removing or reloading a sheet waits.
  if ((FIsLoadingProject || FHolds.IsHeld()) &&
      ((msg == FAppDeleteProjectMessage && AMessage.LParam != 0) || msg == FAppUpdateProjectPaperMessage)) {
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
        if (TSketraLayer* sheet = FDrawPanel->GetLayer(static_cast<qint32>(AMessage.LParam)))
          DropDraft(sheet);
        FDrawPanel->Remove2DLayer(static_cast<qint32>(AMessage.LParam));
        FSheetList->RefreshPaperList();
        FSheetList->SelectLastIndex();
      }
    }
  } else if (msg == FAppAddProjectPaperMessage) {
    // Registered so that its id is taken; the sheet arrives with the next project load.
  } else if (msg == FAppUpdateProjectPaperMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0 && AMessage.LParam > 0 &&
        AMessage.LParam <= std::numeric_limits<qint32>::max())
      UpdatePaperLayer(static_cast<qint32>(AMessage.LParam));
  }
}

void TOstrelPaperEditor::ReplayHeldMessages() {
  if (FHolds.IsHeld() || FIsSaving) return;
  // In the order they came; whatever is still to wait for (a load) keeps them again.
  std::vector<TIpcMessage> pending;
  pending.swap(FPendingHostMessages);
  for (const TIpcMessage& message : pending) HostMessage(message);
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

void TOstrelPaperEditor::UpdatePaperLayer(qint32 APaperID) {
  // Only other users' sheets change behind the editor's back; the user's own are edited here.
  TSketraLayer* sheet = FDrawPanel->GetLayer(APaperID);
  if (sheet == nullptr || sheet->Config()->CreatorOstrelID() == CloudUserID()) return;
  FCloud.DownloadConfig(APaperID);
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

bool TOstrelPaperEditor::FormCloseQuery() {
  if (FIsSaving) {
    // Closed once the save is over when the host or a project deletion asked; a user asks again.
    if (FIsNotifyClose || FIsFoceClose) FCloseAfterSave = true;
    return false;
  }
  if (FIsFoceClose) return true;
  if (isMinimized()) Restore();
  if (FIsNotifyClose) {
    AskSaveOnNotifyClose();
    // The host's close does not wait for the user, but it never takes work that no draft keeps
    // without a word.
    if (DraftsKeepUnsavedWork()) return true;
    FIsNotifyClose = false;
    return false;
  }
  return ConfirmExit();
}

bool TOstrelPaperEditor::ConfirmExit() {
  if (!AnySheetModified()) return true;
  if (ShowMessageDlg(QStringLiteral("您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？"),
                     DT_Ask_YESNO, this, true, QStringLiteral("Sketra")) != DR_Yes)
    return false;
  // The user chose to lose the changes: their drafts go with them.
  FDraftsDiscarded = true;
  FTmrDraft.stop();
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Modified()) DropDraft(list[i]);
  return true;
}

void TOstrelPaperEditor::AskSaveOnNotifyClose() {
  if (!AnySheetModified()) return;
  if (ShowMessageDlg(QStringLiteral("您有硫酸纸未保存，是否需要保存？"), DT_Ask_YESNO, this, true,
                     QStringLiteral("Sketra")) == DR_Yes)
    btnSavePicClick();
}

void TOstrelPaperEditor::closeEvent(QCloseEvent* e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  TVclTitleForm::closeEvent(e);
  // A load under way stops here: nothing more is attached to a window that is gone.
  if (e->isAccepted()) StopProjectLoad();
  // Closing after a failed or declined save: the drafts keep the changes for the next start.
  if (e->isAccepted() && !FIsFoceClose && !FDraftsDiscarded) {
    FTmrDraft.stop();
    WriteDrafts(true);
  }
  // Hidden before the close ends, so the program ends with its last window: a visible start
  // button would keep it running with nothing to click but a menu.
  if (e->isAccepted() && FStartButton != nullptr) FStartButton->hide();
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
