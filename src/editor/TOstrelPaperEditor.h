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

#include "platform/ipc/TIpcMessage.h"
#include "platform/raster/TColor32.h"
#include "platform/session/SignModule.h"
#include "records/SketraEnums.h"
#include "editor/PaperColor.h"
#include "editor/TSheetHolds.h"
#include "uikit/TVclTitleForm.h"

// The window's parts.
#include "editor/TEditorKeys.h"
#include "editor/TEditorStatusBar.h"
#include "editor/TEditorToolBar.h"

class QLabel;
class QPainter;
class QProgressBar;
class T2DDrawPanel;
class TIniFile;
class TMessageBus;
class TPaintBox32Ex;
class TProjectLoadWorker;
class TSketraConfigItem;
class TPaperListBox;
class TMarkupListPanel;
class TRspDownPaperProject;
class TSketraCloud;
class TSketraCloudSheetLink;
class TSheetDraftWriter;
class TSheetSnapshot;
class TSketraLayer;
struct TSheetDraftHeader;
class TStartButton;
class QKeyEvent;
class QWindow;
class TXGColorButton;
class TXGGroupBox;
class TXGMenuItem;
class TXGPanel;
class TXGPopupMenu;
class TXGScrollBar;
class TXGSkinLine;
class TXGToolButton;

// The program's main window: loads the project of the signed-in user through the cloud client,
// shows its base picture and sheets in the draw panel and answers the host client's messages. The
// tool bar (which keeps the buttons in step with the current sheet), the bottom bar and the keys are
// parts of their own; the window builds them and answers what they ask.
class TOstrelPaperEditor : public TVclTitleForm,
                           private TEditorToolBarHost,
                           private TEditorStatusBarHost,
                           private TEditorKeysHost {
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

  // A new local sheet of that colour, named "硫酸纸" and the next free number; it becomes current.
  TSketraLayer* CreateNewSketra(TColor32 AColor) override;
  // Makes the sheet current; when it already is and AVisible is false, the topmost shown sheet becomes
  // current instead. The sheets stay stacked in list order.
  void SelectPaperLayer(TSketraLayer* ASheet, bool AVisible);
  // No sheet but the one at sheet-list index ASkipIndex (-1: none) is named AName.
  bool IsPaperNameUnique(const QString& AName, int ASkipIndex) const;

  // ---- The per-project settings ("paper.ini" and "<project id>.ini" in the project folder) ----
  QString PaperIniFile() const;
  QString ProjectIniFile() const;
  // Applies the stored sheet order, visibility and selected row to the sheets; entries that are not
  // numbers are skipped.
  void LoadPaperListSort();
  void LoadPaperListVisible();
  void LoadPaperListCur();
  // The row first chosen when nothing is stored: the user's own top visible sheet; row 0 when the
  // user has none.
  int OwnTopRow() const;
  // Write the same values; the two lists only when there is a sheet. The order is written with
  // the selected row, which it moves.
  void SavePaperListSort();
  void SavePaperListVisible();
  void SavePaperListCur();
  void SavePaperBoxHeight();

  // ---- Cloud events ----
  void DoProjectDownProgress(TSketraCloud* Sender, qint32 AProgress);
  void DoProjectDownFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 AProjectID);
  void DoConfigDownloadFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 APaperID);
  // True from the end of the download until every sheet of the project is attached: the picture and
  // the archives are read on a worker thread meanwhile, and nothing can be edited.
  bool IsProjectLoading() const { return FIsLoadingProject; }

  // ---- The tool bar, the bottom bar and the keys ----
  TEditorToolBar& ToolBar() const { return *FToolBar; }
  TEditorStatusBar& StatusBar() const { return *FStatusBar; }
  TEditorKeys& Keys() const { return *FKeys; }

  // ---- Commands ----
  // The save command of the caption bar, Ctrl+S and the system menu.
  void btnSavePicClick() override;
  // Saves every modified sheet behind the busy window (created on the cloud first when it has no
  // cloud id, then written and uploaded, in list order); the first failure stops it and is shown.
  // True when every modified sheet was saved.
  bool SaveAll();
  // Shows the busy window modally until the worker has saved the modified sheets of APanel or failed.
  bool ExecuteSaveDlg(T2DDrawPanel* APanel);
  // One sheet's save. Made on the user-interface thread, which alone touches the sheet; the worker
  // gets the copy of its content and of its record, and leaves its outcome here.
  struct TSheetSave {
    TSketraLayer* Sheet = nullptr;
    std::shared_ptr<const TSheetSnapshot> Content;
    std::shared_ptr<TSketraConfigItem> Config;  // the sheet's record; a create fills it
    bool Created = false;                       // the cloud made the sheet and gave it its id
    bool Uploaded = false;
    bool WriteFailed = false;  // its archive could not be written in the data folder
    int WriteErrno = 0;        // why, when the system said
    // Why the archive was refused, in words for the user, when the sheet holds more than an archive
    // carries back; empty when the folder was the reason.
    QString WriteRefusal;
  };
  // One sheet, on the worker thread: created on the cloud if it has no id yet, then its archive
  // written into AFolder and uploaded.
  bool SavePaperLayer(qint32 AProjectID, const QString& AFolder, TSheetSave& ASave);
  // True while the save worker runs; the window then refuses to close.
  bool IsSaving() const { return FIsSaving; }
  bool AnySheetModified() const;
  // Whether the window may close now, by who asked (user, host, project deleted); asks about
  // unsaved sheets as needed.
  bool FormCloseQuery();
  // True when no sheet is modified or the user agrees to lose the changes.
  bool ConfirmExit();
  // The host is closing the window: offers to save modified sheets; the window closes either way.
  void AskSaveOnNotifyClose();
  // "@到云组": asks to save unsaved sheets first, then asks the host to share the project with its group.
  void BtnCopyToCloudClick() override;
  // The sheet list shown or hidden (Tab, the list's show button).
  void ShowPaperList(bool AShow) override;
  bool IsShowPaperList() const override { return FIsShowPaperList; }
  // Reorder commands on the selected sheet-list row; they keep the current sheet.
  void nTopClick() override;
  void nBottomClick() override;
  void nUpClick() override;
  void nDownClick() override;
  // The selected row of the sheet list, -1 for none.
  int SelectedPaperRow() const override { return FSelectedRow; }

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
  bool IsAllowWork() const override { return FIsAllowWork; }
  bool IsNotifyClose() const { return FIsNotifyClose; }
  bool IsFoceClose() const { return FIsFoceClose; }
  int NewIndex() const { return FNewIndex; }
  int LastIndex() const { return FLastIndex; }
  void SetLastIndex(int AValue) { FLastIndex = AValue; }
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
  // The file the base picture was loaded from (empty before).
  const QString& BasePictureFile() const { return FBasePictureFile; }

  // ---- Drafts of modified sheets (TOstrelPaperEditorDrafts.cpp) ----
  // Every modified sheet of the user is written to the drafts folder a moment after its last change,
  // and offered back after the next load; a save or a delete removes the sheet's draft.
  QString DraftFolder() const;
  // The user changed the sheet: its draft is written once the changes pause.
  void DraftSheetChanged(TSketraLayer* ASheet);
  // Takes the snapshots of the changed sheets now and hands them to the writer; AWait: until the
  // drafts are on disk.
  void WriteDrafts(bool AWait = false);
  // The sheet's draft is of no more use (saved or deleted).
  void DropDraft(TSketraLayer* ASheet);
  // After the project has loaded: offers the drafts of this user and project in one question.
  void OfferDrafts();
  // Waits until the drafts asked for so far are written or removed.
  void FlushDrafts();
  QTimer& TmrDraft() { return FTmrDraft; }
  // The draft file a sheet is written to.
  QString DraftFileOf(TSketraLayer* ASheet);
  // Before the host's close takes the window: the modified sheets' drafts are written now. True when
  // each is on disk; otherwise the user is told why and asked whether to close all the same.
  bool DraftsKeepUnsavedWork();

  // The sheet list panel (its group box, rows and menu) comes with its own part of the window; these
  // are the points where the rest of the window keeps it in step.
  void LayoutPaperList() override;
  void RefreshPaperList();
  void SelectLastIndex();

  // ---- The markup list and the exports (TOstrelPaperEditorMarkup.cpp) ----
  // Opens or closes the markup list panel (built on first use).
  void ShowMarkupList(bool AShow) override;
  TMarkupListPanel* MarkupList() const override { return FMarkupList; }
  // Rebuilds the markup list's rows soon, once however often it is asked before then.
  void MarkupListChanged() override;
  enum class TExportKind { Csv, Png, Pdf };
  // Asks for a file and writes the export there; a failure is shown in an error box.
  void ExportMarkupClick(TExportKind AKind);
  // Writes an export without asking (the menu's work, and tests); false with the reason shown.
  bool ExportMarkup(TExportKind AKind, const QString& AFileName);

  // ---- The sheet list panel (TOstrelPaperEditorPaperList.cpp) ----
  TXGGroupBox* GBPaperList() const { return FGBPaperList; }
  TPaperListBox* PaperListBox() const { return FPaperListBox; }
  TXGScrollBar* ScrollBarPaperList() const { return FScrollBarPaperList; }
  TXGToolButton* BtnClose() const { return FBtnClose; }
  TXGPanel* PnlShowPaperList() const { return FPnlShowPaperList; }
  TXGToolButton* BtnShowPaperList() const { return FBtnShowPaperList; }
  TXGPopupMenu* PpMenuPaper() const { return FPpMenuPaper.get(); }
  // The sheet shown in a row (row 0 is the top sheet), null outside the list.
  TSketraLayer* PaperOfRow(int ARow) const;
  void btnShowPaperListClick();
  void BtnCloseClick();
  // The first time the panel opens: its colours, the eye pictures and the stored height.
  void InitPaperBox();
  void CheckPaperListBox();
  void PaperListBoxDrawNode(QPainter& ACanvas, int ARow, const QRect& ACellRect);
  // Positions are the list's own coordinates.
  void PaperListBoxMouseDown(Qt::MouseButton AButton, bool ADouble, const QPoint& APos);
  void PaperListBoxMouseMove(const QPoint& APos);
  void PaperListBoxMouseUp(Qt::MouseButton AButton, const QPoint& APos);
  bool PaperListBoxDragOver(QObject* ASource, const QPoint& APos);
  void PaperListBoxDragDrop(QObject* ASource, const QPoint& APos);
  bool PaperListBoxFocusChanging(int ANewRow);
  void PaperListBoxKeyDown(int AKey);
  // Enables the row menu's items for the selected row and the user's role.
  void ppMenuPaperPopup();
  void nRenamePaperClick();
  void nDeletePaperClick();
  void nUpdateClick();
  // Height dragging at the panel's lower edge; AY in the panel's coordinates.
  void GBPaperListMouseDown(Qt::MouseButton AButton, int AY);
  void GBPaperListMouseMove(int AY);
  void GBPaperListMouseUp();
  int PaperBoxHeight() const { return FPaperBoxHeight; }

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
  // Moves the sheet of the selected row to the draw panel index ATo; ARow is the row selected after.
  void MoveSelectedPaper(int ATo, int ARow);
  void FormCreate();
  void DoRemoveLayer(TSketraLayer* ALayer);
  // The project load's steps on the user-interface thread (TOstrelPaperEditorLoad.cpp).
  struct TLoadedSheet;
  void ProjectPictureDecoded(const QString& AFileName, const QImage& AImage);
  void SheetRead(const std::shared_ptr<TLoadedSheet>& ASheet);
  void AttachNextSheet();
  void AttachLoadedSheet(TLoadedSheet& ASheet);
  void SheetsLoaded();
  // Names the sheets whose archive the project download could not fetch: they show empty, and a save
  // of one would put that emptiness over the copy the cloud still has.
  void ReportFailedSheetFiles();
  void FinishProjectLoad();
  // Ends a load under way: its thread is gone when this returns, and nothing it read is attached.
  void StopProjectLoad();
  void ReloadUserSignInfo();
  void UpdatePaperLayer(qint32 APaperID);
  // Posts to the host's message endpoint for FMyOstrelID; logged when there is none.
  void PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam);
  void ReportClick();
  TSketraLayer* CurrentSheet() const override;
  qint32 CloudUserID() const override;
  // What the parts ask of the window, routed to the part that answers.
  void UpdateTipInfo(TSketraLayer* ASheet) override;
  void ExportMarkupClick(TEditorToolBarHost::TExportKind AKind) override;
  TIniFile ProjectIni() const;

  TSketraCloud& FCloud;
  TMessageBus* FBus;
  std::unique_ptr<TSketraCloudSheetLink> FCloudLink;
  std::unique_ptr<T2DDrawPanel> FDrawPanel;
  std::unique_ptr<TRspDownPaperProject> FProjectInfo;
  std::unique_ptr<TEditorToolBar> FToolBar;
  std::unique_ptr<TEditorStatusBar> FStatusBar;
  // Acts through the tool bar: made after it, freed before it.
  std::unique_ptr<TEditorKeys> FKeys;
  TMarkupListPanel* FMarkupList = nullptr;
  QWidget* FMarkupOutline = nullptr;
  bool FMarkupRefreshPending = false;
  // A top-level tool window of its own, freed with the window.
  TStartButton* FStartButton = nullptr;

  // Drawing area.
  TXGPanel* FPlDrawControl = nullptr;
  TPaintBox32Ex* FPaintBox = nullptr;

  QTimer FTmrSign;
  bool FIsAllowWork = false;
  qint32 FMyOstrelID = 0;
  bool FIsNotifyClose = false;
  bool FIsFoceClose = false;
  bool FIsSaving = false;
  // A host or delete close came while saving: done when the save is over.
  bool FCloseAfterSave = false;
  // Host messages that came while saving; handled when the save is over (they may remove sheets).
  std::vector<TIpcMessage> FPendingHostMessages;
  TSheetHolds FHolds;
  // Handles what waited for the holds and the save, unless something still holds the sheets.
  void ReplayHeldMessages();
  // The host removed the sheet of that cloud id while it was held: it goes once the hold ends.
  bool IsRemovalPending(qint32 APaperID) const;
  int FNewIndex = 1;
  int FLastIndex = 0;
  int FSelectedRow = -1;
  bool FIsShowPaperList = false;
  // The sheet list panel's height, kept in "paper.ini".
  int FPaperBoxHeight = 380;
  // The sheet list panel: built with the window, set up the first time it opens.
  void BuildPaperList();
  void LayoutPaperBoxChildren();
  TXGGroupBox* FGBPaperList = nullptr;
  TPaperListBox* FPaperListBox = nullptr;
  TXGScrollBar* FScrollBarPaperList = nullptr;
  TXGToolButton* FBtnClose = nullptr;
  TXGPanel* FPnlShowPaperList = nullptr;
  TXGToolButton* FBtnShowPaperList = nullptr;
  std::unique_ptr<TXGPopupMenu> FPpMenuPaper;
  TXGMenuItem* FNDeletePaper = nullptr;
  TXGMenuItem* FNRenamePaper = nullptr;
  TXGMenuItem* FNPaperOrder = nullptr;
  TXGMenuItem* FNTop = nullptr;
  TXGMenuItem* FNBottom = nullptr;
  TXGMenuItem* FNUp = nullptr;
  TXGMenuItem* FNDown = nullptr;
  TXGMenuItem* FNNewPaper = nullptr;
  TXGMenuItem* FNUpdate = nullptr;
  QImage FAppearPicture;
  QImage FChooseBoxPicture;
  bool FPaperBoxInited = false;
  bool FPaperBoxChanging = false;
  int FStartX = 0;
  int FStartY = 0;
  QString FBasePictureFile;
  // The project load: its worker, the sheet records it loads and how many of them are attached.
  std::unique_ptr<TProjectLoadWorker> FLoadWorker;
  std::vector<std::unique_ptr<TSketraConfigItem>> FLoadRecords;
  int FLoadedSheets = 0;
  // The sheets this load made, in record order (null once removed), hidden until all are in.
  std::vector<TSketraLayer*> FLoadSheets;
  // Sheets read and waiting for their turn, and the timer that attaches the next one.
  std::deque<std::shared_ptr<TLoadedSheet>> FLoadReady;
  QTimer FTmrAttach;
  bool FIsLoadingProject = false;
  quint32 FAppCloseMessage = 0;
  quint32 FAppActiveMessage = 0;
  quint32 FAppLoginMessage = 0;
  quint32 FAppDeleteProjectMessage = 0;
  quint32 FAppAddProjectPaperMessage = 0;
  quint32 FAppUpdateProjectPaperMessage = 0;

  TSheetDraftHeader DraftHeaderOf(TSketraLayer* ASheet);
  // Sheets changed since their last draft, and when the first of those changes came (ms, steady).
  std::set<TSketraLayer*> FDraftDirty;
  qint64 FDraftFirstChange = 0;
  // The local ids of sheets never uploaded, and the draft file each sheet was last written to.
  std::map<TSketraLayer*, QString> FDraftLocalIDs;
  std::map<TSketraLayer*, QString> FDraftFiles;
  // The user agreed to lose the unsaved changes: no draft keeps them.
  bool FDraftsDiscarded = false;
  // A draft could not be written and the user has been told (until a draft is written again), and
  // the reason waiting to be told at the next quiet moment.
  bool FDraftFailureTold = false;
  QString FDraftFailureToTell;
  // A draft written or not, on the user-interface thread.
  void DraftWritten(const QString& AFileName, bool AOk, int AErrno);
  void TellDraftFailure();
  QTimer FTmrDraft;
  // Last: freed first, finishing what it was asked before the window goes.
  std::unique_ptr<TSheetDraftWriter> FDraftWriter;
};
