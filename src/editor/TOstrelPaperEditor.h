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
#include "editor/TSheetListPanel.h"
#include "uikit/TVclTitleForm.h"

class QLabel;
class QProgressBar;
class T2DDrawPanel;
class TMessageBus;
class TPaintBox32Ex;
class TProjectLoadWorker;
class TSketraConfigItem;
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
class TXGMenuItem;
class TXGPanel;
class TXGPopupMenu;
class TXGSkinLine;
class TXGToolButton;

// The program's main window: loads the project of the signed-in user through the cloud client,
// shows its base picture and sheets in the draw panel, keeps the tool buttons in step with the
// current sheet and answers the host client's messages.
// The sheet list's host (TSheetListHost) is implemented by the window's methods of the same names.
class TOstrelPaperEditor : public TVclTitleForm, private TSheetListHost {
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

  // Enabled, pressed, colour and width state of every button from the current sheet.
  void UpdateControl();
  // 0: the project's creator line on the canvas; 257: invalid project type; other: a load error.
  void ShowProjectState(int ACode);
  // The tip about the current sheet (no right to edit, hidden); nothing for another sheet.
  void UpdateTipInfo(TSketraLayer* ASheet);

  // ---- Cloud events ----
  void DoProjectDownProgress(TSketraCloud* Sender, qint32 AProgress);
  void DoProjectDownFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 AProjectID);
  void DoConfigDownloadFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 APaperID);
  // True from the end of the download until every sheet of the project is attached: the picture and
  // the archives are read on a worker thread meanwhile, and nothing can be edited.
  bool IsProjectLoading() const { return FIsLoadingProject; }

  // ---- Tools, commands and keys ----
  // A tool button: the draw style in the low byte of its Tag.
  void btnPencilPicClick(QWidget* Sender);
  void btnFontPicClick(QWidget* Sender);
  // The picture tool: back to the move tool, then a picture chosen in the open dialog is placed.
  void btnPictureClick(QWidget* Sender);
  // A pen kind item ("像素画笔", "矢量画笔"): the pen button selects that kind from now on.
  void PenStyleClick(TXGMenuItem* AItem);
  // A colour (pen colour index): the selected item's colour, else the sheet's pen colour; the sheet is
  // marked modified either way. Nothing without a current sheet.
  void ColorBtnClick(QWidget* Sender);
  void ApplyPenColor(T2DPenColor AColor);
  // A width in pixels: the selected item's width (the sheet then is modified), else the sheet's pen
  // width (1, 3 or 6; any other gives the thinnest). Nothing without a current sheet.
  void BtnThickness1Click(QWidget* Sender);
  void ApplyPenWidth(int AWidth);
  void btnUndoPicClick();
  void btnBackPicClick();
  // Undo or redo on the current sheet, then the frame, the view and the buttons follow.
  void StepHistory(void (TSketraLayer::*AStep)());
  // New sheet: asks for its colour; refused with a message before the project has loaded.
  void BtnPaperPicClick();
  // The save command of the caption bar, Ctrl+S and the system menu.
  void btnSavePicClick();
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
  void BtnCopyToCloudClick();
  // The zoom button's menu, opening upwards from the bottom bar.
  void BtnSacleNumClick();
  void BtnSacleNumGetDropMenuPos(QWidget* Sender, QPoint& APos);
  // The system menu: which items are enabled, and "样式设置", "麦克风设置".
  void ppMenuSystemPopup();
  void mnStyleClick();
  void mnMicSettingClick();
  // Keys as the window sees them before its controls: true when the window took the key.
  bool FormKeyDown(int AKey, Qt::KeyboardModifiers AShift, bool AIsAutoRepeat = false);
  void FormKeyUp(int AKey, Qt::KeyboardModifiers AShift);
  // One shortcut, on key up. AKey is a key number of the shortcut table (QuickKeys.h).
  void ExcuteQuickKey(int AKey, Qt::KeyboardModifiers AShift);
  // A wheel step over the window: zooms (down: smaller) while space is held, at most once in 300 ms.
  // True when the step was the window's.
  bool FormMouseWheel(int ADelta);
  // Milliseconds of a steady clock; wheel zoom steps are spaced by it. Replaceable (tests drive it).
  std::function<quint32()> TickCount;
  // True while the in-place text editor of the drawing has the keyboard.
  bool IsTextEditorFocused() const;

  // ---- What tests and the other parts of the window look at ----
  T2DDrawPanel* DrawPanel() const { return FDrawPanel.get(); }
  TPaintBox32Ex* PaintBox() const { return FPaintBox; }
  TSketraCloud& Cloud() const { return FCloud; }
  // A component by its name: "BtnHand", "ColorBtn", "LbTipInfo", "Gauge", ...
  QWidget* Component(const QString& AName) const;
  QLabel* LbTipInfo() const { return FLbTipInfo; }
  QProgressBar* Gauge() const { return FGauge; }
  TXGPanel* PlToolBar() const { return FPlToolBar; }
  TXGPanel* PanelBottom() const { return FPanelBottom; }
  TXGToolButton* BtnSacleNum() const { return FBtnSacleNum; }
  TXGPopupMenu* PpMenuSystem() const { return FPpMenuSystem.get(); }
  TXGPopupMenu* PpMenuSacle() const { return FPpMenuSacle.get(); }
  TXGPopupMenu* PpMenuPenStyle() const { return FPpMenuPenStyle.get(); }
  TStartButton* StartButton() const { return FStartButton; }
  // The button's draw style (low byte) or control kind (the value less 90).
  static int TagOf(const QWidget* AButton);
  // The left and bottom bars' colour.
  static QColor ToolBarColor();
  // The loaded project as the service described it (empty until the download finished).
  const TRspDownPaperProject& ProjectInfo() const { return *FProjectInfo; }
  qint32 MyOstrelID() const { return FMyOstrelID; }
  bool IsAllowWork() const { return FIsAllowWork; }
  bool IsNotifyClose() const { return FIsNotifyClose; }
  bool IsFoceClose() const { return FIsFoceClose; }
  QTimer& TmrSign() { return FTmrSign; }
  // The host watch, run by TmrSign every 10 seconds.
  void tmrSignTimer();
  // The editor's cursors by number (1 eyedropper ... 7 text box); the arrow for another number.
  QCursor EditorCursor(int AId) const;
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

  // The sheet list panel (its group box, rows and menu), the sheet stack commands and the per-project
  // settings of the list.
  TSheetListPanel& SheetList() const { return *FSheetList; }

  // ---- The markup list and the exports (TOstrelPaperEditorMarkup.cpp) ----
  // Opens or closes the markup list panel (built on first use).
  void ShowMarkupList(bool AShow);
  TMarkupListPanel* MarkupList() const { return FMarkupList; }
  // Rebuilds the markup list's rows soon, once however often it is asked before then.
  void MarkupListChanged();
  enum class TExportKind { Csv, Png, Pdf };
  // Asks for a file and writes the export there; a failure is shown in an error box.
  void ExportMarkupClick(TExportKind AKind);
  // Writes an export without asking (the menu's work, and tests); false with the reason shown.
  bool ExportMarkup(TExportKind AKind, const QString& AFileName);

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
  // The handler of every tool, colour, width and caption button.
  void ConnectButtons();
  void FormCreate();
  void BuildCaptionButtons();
  // Every tool, colour and width button of the left bar, with its name, place and Tag.
  void BuildToolBar();
  void BuildBottomBar();
  void BuildMenus();
  void InitSkin();
  void LoadToolButtonIcons(TXGToolButton* AButton, const QColor& ABarColor);
  void SetThicknessDown(int AWidth);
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
  void DoScaleChanged();
  void ReloadUserSignInfo();
  void UpdatePaperLayer(qint32 APaperID);
  // Posts to the host's message endpoint for FMyOstrelID; logged when there is none.
  void PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam);
  void ReportClick();
  TSketraLayer* CurrentSheet() const;
  qint32 CloudUserID() const;

  TSketraCloud& FCloud;
  TMessageBus* FBus;
  std::unique_ptr<TSketraCloudSheetLink> FCloudLink;
  std::unique_ptr<T2DDrawPanel> FDrawPanel;
  std::unique_ptr<TRspDownPaperProject> FProjectInfo;
  std::unique_ptr<TXGPopupMenu> FPpMenuSystem;
  std::unique_ptr<TXGPopupMenu> FPpMenuSacle;
  std::unique_ptr<TXGPopupMenu> FPpMenuPenStyle;
  // The system menu's "保存" and "样式设置", enabled when the menu opens.
  TXGMenuItem* FMnSave = nullptr;
  TXGMenuItem* FMnStyle = nullptr;
  TMarkupListPanel* FMarkupList = nullptr;
  QWidget* FMarkupOutline = nullptr;
  bool FMarkupRefreshPending = false;
  std::array<QCursor, 7> FCursors;
  // A top-level tool window of its own, freed with the window.
  TStartButton* FStartButton = nullptr;

  // Caption bar.
  TXGToolButton* FBtnPaper = nullptr;
  TXGToolButton* FBtnSave = nullptr;
  TXGToolButton* FBtnUndo = nullptr;
  TXGToolButton* FBtnBack = nullptr;
  // Left bar.
  TXGPanel* FPlToolBar = nullptr;
  TXGToolButton* FBtnHand = nullptr;
  TXGToolButton* FBtnPencil = nullptr;
  TXGToolButton* FBtnPicture = nullptr;
  TXGToolButton* FBtnCopyToCloud = nullptr;
  // Letter keys of the shortcut table and their buttons.
  std::vector<std::pair<int, TXGToolButton*>> FQuickButtons;
  // The tool buttons whose enabled state follows the current sheet (all but the hand).
  std::vector<TXGToolButton*> FSheetTools;
  std::array<TXGColorButton*, 6> FColorButtons{};
  std::array<TXGToolButton*, 3> FThicknessButtons{};
  // Drawing area and bottom bar.
  TXGPanel* FPlDrawControl = nullptr;
  TPaintBox32Ex* FPaintBox = nullptr;
  TXGPanel* FPanelBottom = nullptr;
  TXGToolButton* FBtnSacleNum = nullptr;
  TXGSkinLine* FBevel = nullptr;
  QLabel* FLbTipInfo = nullptr;
  QProgressBar* FGauge = nullptr;
  TXGPanel* FPlHorzScrollBar = nullptr;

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
  quint32 FMouseWheelTick = 0;
  // The native window whose key events the window previews, and the filter watching it and the
  // view (a child of the window).
  QPointer<QWindow> FKeyWindow;
  QObject* FKeyPreview = nullptr;
  // The modifiers held when each key went down, by shortcut-table number.
  std::map<int, Qt::KeyboardModifiers> FKeyDownShift;
  // A key event of the native window, before any control gets it; true when the window took it.
  bool PreviewKey(QKeyEvent* AKey);
  // Watches the native window's keys (once shown) and the drawing view's wheel.
  void InstallInputHooks();
  std::unique_ptr<TSheetListPanel> FSheetList;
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
