#pragma once

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "editor/PaperColor.h"
#include "editor/TDraftKeeper.h"
#include "editor/TEditorMarkup.h"
#include "editor/TProjectLoad.h"
#include "editor/TSaveFlow.h"
#include "editor/TSheetHolds.h"
#include "platform/ipc/TIpcMessage.h"
#include "platform/raster/TColor32.h"
#include "platform/session/SignModule.h"
#include "records/SketraEnums.h"
#include "uikit/TVclTitleForm.h"

// The window's parts.
#include "editor/TEditorKeys.h"
#include "editor/TEditorStatusBar.h"
#include "editor/TEditorToolBar.h"
#include "editor/TSheetListPanel.h"

class QLabel;
class QProgressBar;
class T2DDrawPanel;
class TMessageBus;
class TPaintBox32Ex;
class TSketraConfigItem;
class TMarkupListPanel;
class TRspDownPaperProject;
class TSketraCloud;
class TSketraCloudSheetLink;
class TSketraLayer;
class TStartButton;
class QKeyEvent;
class QWindow;
class TXGColorButton;
class TXGMenuItem;
class TXGPanel;
class TXGPopupMenu;
class TXGSkinLine;
class TXGToolButton;

// The program's main window: loads the project of the signed-in user through the cloud client,
// shows its base picture and sheets in the draw panel and answers the host client's messages. Its
// parts (the bars, the keys, the project load, the save flow, the drafts, the markup list) own their
// widgets and state; the window builds them and answers what they ask through their host interfaces.
class TOstrelPaperEditor : public TVclTitleForm,
                           private TEditorToolBarHost,
                           private TEditorStatusBarHost,
                           private TEditorKeysHost,
                           private TProjectLoadHost,
                           private TEditorMarkupHost,
                           private TSaveFlowHost,
                           private TDraftKeeperHost,
                           private TSheetListHost {
 public:
  // ABus: this process's message endpoint, or nullptr (widget tests: no host messages). The window
  // registers the six host messages, takes over ABus->OnMessage, and posts its replies through it.
  explicit TOstrelPaperEditor(TMessageBus* ABus, QWidget* AParent = nullptr);
  ~TOstrelPaperEditor() override;

  // One host message, as the window procedure handles it (public so tests can call it).
  void HostMessage(const TIpcMessage& AMessage);

  // Commands that keep a sheet, an item or a record in hand across a box hold the sheets: the host's
  // messages that remove or reload one wait meanwhile (TSheetHold).
  TSheetHolds& Holds() { return FHolds; }
  bool IsSheetsHeld() const { return FHolds.IsHeld(); }


  // ---- The tool bar, the bottom bar and the keys ----
  TEditorToolBar& ToolBar() const { return *FToolBar; }
  TEditorStatusBar& StatusBar() const { return *FStatusBar; }
  TEditorKeys& Keys() const { return *FKeys; }

  // ---- Commands ----
  // The save command of the caption bar, Ctrl+S and the system menu.
  void btnSavePicClick() override;

  // ---- The window's parts ----
  TProjectLoad& ProjectLoad() const { return *FProjectLoad; }
  TEditorMarkup& Markup() const { return *FMarkup; }

  // ---- What tests and the other parts of the window look at ----
  T2DDrawPanel* DrawPanel() const { return FDrawPanel.get(); }
  TPaintBox32Ex* PaintBox() const { return FPaintBox; }
  TSketraCloud& Cloud() const { return FCloud; }
  // A component by its name: "BtnHand", "ColorBtn", "LbTipInfo", "Gauge", ...
  QWidget* Component(const QString& AName) const;
  TStartButton* StartButton() const { return FStartButton; }
  // The loaded project as the service described it (empty until the download finished).
  const TRspDownPaperProject& ProjectInfo() const { return *FProjectInfo; }
  qint32 MyOstrelID() const { return FMyOstrelID; }
  // True once every sheet of the project is in: the user may work.
  bool IsAllowWork() const override;
  bool IsNotifyClose() const { return FIsNotifyClose; }
  bool IsFoceClose() const { return FIsFoceClose; }
  QTimer& TmrSign() { return FTmrSign; }
  // The host watch, run by TmrSign every 10 seconds.
  void tmrSignTimer();
  // The registered ids of the six host messages, in the order of their names.
  quint32 AppCloseMessage() const { return FAppCloseMessage; }
  quint32 AppActiveMessage() const { return FAppActiveMessage; }
  quint32 AppLoginMessage() const { return FAppLoginMessage; }
  quint32 AppDeleteProjectMessage() const { return FAppDeleteProjectMessage; }
  quint32 AppAddProjectPaperMessage() const { return FAppAddProjectPaperMessage; }
  quint32 AppUpdateProjectPaperMessage() const { return FAppUpdateProjectPaperMessage; }

  // ---- The save flow and the drafts of modified sheets, parts of their own ----
  TSaveFlow& SaveFlow() const { return *FSaveFlow; }
  TDraftKeeper& Drafts() const { return *FDrafts; }

  // The sheet list panel (its group box, rows and menu), the sheet stack commands and the per-project
  // settings of the list.
  TSheetListPanel& SheetList() const { return *FSheetList; }

 protected:
  int GetCaptionHeight() override { return 30; }
  int GetWindowButtons() override { return 1 | 2 | 4 | 8; }
  void DoInitFormFinish() override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // ---- What the project load asks of the window ----
  void ProjectLoadFinished() override;
  // ---- What the markup list asks of the window ----
  std::vector<QWidget*> ViewOverlays() const override;
  // ---- What the bars, the keys and the markup list ask of the window ----
  void UpdateControl() override;
  void ShowProjectState(int ACode) override;
  void UpdateTipInfo(TSketraLayer* ASheet) override;
  void BtnCopyToCloudClick() override;
  TMarkupListPanel* MarkupList() const override;
  void ShowMarkupList(bool AShow) override;
  void MarkupListChanged() override;
  void ExportMarkupClick(TExportKind AKind) override;
  // ---- What the parts ask of the sheet list ----
  TSketraLayer* CreateNewSketra(TColor32 AColor) override;
  bool IsPaperNameUnique(const QString& AName, int ASkipIndex) const override;
  void RefreshPaperList() override;
  void LayoutPaperList() override;
  void SavePaperListSort() override;
  void SavePaperListVisible() override;
  bool IsShowPaperList() const override;
  void ShowPaperList(bool AShow) override;
  int SelectedPaperRow() const override;
  void nTopClick() override;
  void nBottomClick() override;
  void nUpClick() override;
  void nDownClick() override;
  // ---- What the sheet list asks of the tool bar ----
  QCursor EditorCursor(int AId) const override;
  void BtnPaperPicClick() override;
  void FormCreate();
  void DoRemoveLayer(TSketraLayer* ALayer);
  void ReloadUserSignInfo();
  // Posts to the host's message endpoint for FMyOstrelID; logged when there is none.
  void PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam);
  void ReportClick();
  TSketraLayer* CurrentSheet() const override;
  qint32 CloudUserID() const override;

  TSketraCloud& FCloud;
  TMessageBus* FBus;
  std::unique_ptr<TSketraCloudSheetLink> FCloudLink;
  std::unique_ptr<T2DDrawPanel> FDrawPanel;
  std::unique_ptr<TRspDownPaperProject> FProjectInfo;
  std::unique_ptr<TProjectLoad> FProjectLoad;
  std::unique_ptr<TEditorMarkup> FMarkup;
  std::unique_ptr<TEditorToolBar> FToolBar;
  std::unique_ptr<TEditorStatusBar> FStatusBar;
  // Acts through the tool bar: made after it, freed before it.
  std::unique_ptr<TEditorKeys> FKeys;
  // A top-level tool window of its own, freed with the window.
  TStartButton* FStartButton = nullptr;

  // Drawing area.
  TXGPanel* FPlDrawControl = nullptr;
  TPaintBox32Ex* FPaintBox = nullptr;

  QTimer FTmrSign;
  qint32 FMyOstrelID = 0;
  bool FIsNotifyClose = false;
  bool FIsFoceClose = false;
  // Host messages that came while saving; handled when the save is over (they may remove sheets).
  std::vector<TIpcMessage> FPendingHostMessages;
  TSheetHolds FHolds;
  // Handles what waited for the holds and the save, unless something still holds the sheets.
  void ReplayHeldMessages();
  // The host removed the sheet of that cloud id while it was held: it goes once the hold ends.
  bool IsRemovalPending(qint32 APaperID) const;
  std::unique_ptr<TSheetListPanel> FSheetList;
  quint32 FAppCloseMessage = 0;
  quint32 FAppActiveMessage = 0;
  quint32 FAppLoginMessage = 0;
  quint32 FAppDeleteProjectMessage = 0;
  quint32 FAppAddProjectPaperMessage = 0;
  quint32 FAppUpdateProjectPaperMessage = 0;

  // What the save flow and the drafts ask of the window. UpdateControl, RefreshPaperList,
  // SavePaperListSort, SavePaperListVisible, ReplayHeldMessages, PostToHost, IsAllowWork,
  // CreateNewSketra and IsPaperNameUnique are the window's own methods above; these route the rest.
  void SetTipInfo(const QString& AText) override;
  void QueueClose() override;
  void RestoreMinimized() override;
  bool IsSaveEnabled() const override;
  void DropDraft(TSketraLayer* ASheet) override;
  void DiscardDrafts() override;
  bool DraftsKeepUnsavedWork() override;
  bool IsSaving() const override;
  bool AnySheetModified() const override;

  std::unique_ptr<TSaveFlow> FSaveFlow;
  // Last: freed first, its writer finishing what it was asked before the window goes.
  std::unique_ptr<TDraftKeeper> FDrafts;
};
