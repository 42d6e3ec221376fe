#pragma once

#include <QCursor>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "editor/PaperColor.h"
#include "editor/TSheetHolds.h"
#include "platform/ipc/TIpcMessage.h"
#include "platform/raster/TColor32.h"
#include "uikit/TVclTitleForm.h"

// The window's parts.
#include "editor/TDraftKeeper.h"
#include "editor/TEditorKeys.h"
#include "editor/TEditorMarkup.h"
#include "editor/TEditorStatusBar.h"
#include "editor/TEditorToolBar.h"
#include "editor/TProjectLoad.h"
#include "editor/TSaveFlow.h"
#include "editor/TSheetListPanel.h"

class T2DDrawPanel;
class TMarkupListPanel;
class TMessageBus;
class TPaintBox32Ex;
class TRspDownPaperProject;
class TSketraCloud;
class TSketraCloudSheetLink;
class TSketraLayer;
class TStartButton;
class TXGPanel;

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

  // ---- The window's parts ----
  // The caption buttons, the left tool bar and the menus; the bottom bar; the keys.
  TEditorToolBar& ToolBar() const { return *FToolBar; }
  TEditorStatusBar& StatusBar() const { return *FStatusBar; }
  TEditorKeys& Keys() const { return *FKeys; }
  // The sheet list panel (its group box, rows and menu), the sheet stack commands and the per-project
  // settings of the list.
  TSheetListPanel& SheetList() const { return *FSheetList; }
  TProjectLoad& ProjectLoad() const { return *FProjectLoad; }
  TSaveFlow& SaveFlow() const { return *FSaveFlow; }
  TDraftKeeper& Drafts() const { return *FDrafts; }
  TEditorMarkup& Markup() const { return *FMarkup; }

  // ---- What the parts share, and what tests look at ----
  T2DDrawPanel* DrawPanel() const { return FDrawPanel.get(); }
  TPaintBox32Ex* PaintBox() const { return FPaintBox; }
  TSketraCloud& Cloud() const { return FCloud; }
  // A component by its name: "BtnHand", "ColorBtn", "LbTipInfo", "Gauge", ...
  QWidget* Component(const QString& AName) const;
  TStartButton* StartButton() const { return FStartButton; }
  // The loaded project as the service described it (empty until the download finished).
  const TRspDownPaperProject& ProjectInfo() const { return *FProjectInfo; }
  qint32 MyOstrelID() const override { return FMyOstrelID; }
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
  void FormCreate();
  void DoRemoveLayer(TSketraLayer* ALayer);
  void ReloadUserSignInfo();
  void ReportClick();
  // Handles what waited for the holds and the save, unless something still holds the sheets.
  void ReplayHeldMessages() override;
  // The host removed the sheet of that cloud id while it was held: it goes once the hold ends.
  bool IsRemovalPending(qint32 APaperID) const override;
  // Posts to the host's message endpoint for FMyOstrelID; logged when there is none.
  void PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam) override;

  // ---- What the parts ask of the window, answered here ----
  TSketraLayer* CurrentSheet() const override;
  qint32 CloudUserID() const override;
  void ProjectLoadFinished() override;
  bool IsSheetAttachHeld() const override;
  void SheetAddedOnTop() override;
  std::vector<QWidget*> ViewOverlays() const override;
  void QueueClose() override;
  void RestoreMinimized() override;
  // ---- ... routed to the tool bar and the bottom bar ----
  void UpdateControl() override;
  QCursor EditorCursor(int AId) const override;
  void BtnPaperPicClick() override;
  bool IsSaveEnabled() const override;
  void ShowProjectState(int ACode) override;
  void UpdateTipInfo(TSketraLayer* ASheet) override;
  void SetTipInfo(const QString& AText) override;
  // ---- ... routed to the sheet list ----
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
  // ---- ... routed to the save flow and the drafts ----
  void btnSavePicClick() override;
  void BtnCopyToCloudClick() override;
  bool IsSaving() const override;
  bool AnySheetModified() const override;
  void DropDraft(TSketraLayer* ASheet) override;
  void DiscardDrafts() override;
  bool DraftsKeepUnsavedWork() override;
  // ---- ... routed to the markup list ----
  TMarkupListPanel* MarkupList() const override;
  void ShowMarkupList(bool AShow) override;
  void MarkupListChanged() override;
  void ExportMarkupClick(TExportKind AKind) override;

  TSketraCloud& FCloud;
  TMessageBus* FBus;
  std::unique_ptr<TSketraCloudSheetLink> FCloudLink;
  std::unique_ptr<T2DDrawPanel> FDrawPanel;
  std::unique_ptr<TRspDownPaperProject> FProjectInfo;
  // The parts, freed in the reverse order.
  std::unique_ptr<TProjectLoad> FProjectLoad;
  std::unique_ptr<TEditorMarkup> FMarkup;
  std::unique_ptr<TEditorToolBar> FToolBar;
  std::unique_ptr<TEditorStatusBar> FStatusBar;
  // Acts through the tool bar: made after it, freed before it.
  std::unique_ptr<TEditorKeys> FKeys;
  // A top-level tool window of its own, freed with the window.
  TStartButton* FStartButton = nullptr;
  // The drawing area and the view in it.
  TXGPanel* FPlDrawControl = nullptr;
  TPaintBox32Ex* FPaintBox = nullptr;

  QTimer FTmrSign;
  qint32 FMyOstrelID = 0;
  bool FIsNotifyClose = false;
  bool FIsFoceClose = false;
  // Host messages that came while saving, loading or holding; handled afterwards (they may remove
  // sheets).
  std::vector<TIpcMessage> FPendingHostMessages;
  TSheetHolds FHolds;
  std::unique_ptr<TSheetListPanel> FSheetList;
  quint32 FAppCloseMessage = 0;
  quint32 FAppActiveMessage = 0;
  quint32 FAppLoginMessage = 0;
  quint32 FAppDeleteProjectMessage = 0;
  quint32 FAppAddProjectPaperMessage = 0;
  quint32 FAppUpdateProjectPaperMessage = 0;
  std::unique_ptr<TSaveFlow> FSaveFlow;
  // Last: freed first, its writer finishing what it was asked before the window goes.
  std::unique_ptr<TDraftKeeper> FDrafts;
};
