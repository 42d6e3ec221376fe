#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <set>

#include "platform/raster/TColor32.h"

class QWidget;
class T2DDrawPanel;
class TSheetDraftWriter;
class TSheetHolds;
class TSketraLayer;
struct TSheetDraftHeader;

// What the drafts ask of the window and of the window's other parts.
class TDraftKeeperHost {
 public:
  virtual ~TDraftKeeperHost() = default;

  // The project has loaded and may be worked on: only then is a sheet drafted or a draft offered.
  virtual bool IsAllowWork() const = 0;
  // True while the save worker runs: it reads the sheets meanwhile.
  virtual bool IsSaving() const = 0;
  virtual bool AnySheetModified() const = 0;
  // A new local sheet of that colour, named "硫酸纸" and the next free number; it becomes current.
  virtual TSketraLayer* CreateNewSketra(TColor32 AColor) = 0;
  // No sheet but the one at sheet-list index ASkipIndex (-1: none) is named AName.
  virtual bool IsPaperNameUnique(const QString& AName, int ASkipIndex) const = 0;
  virtual void RefreshPaperList() = 0;
  // Enabled, pressed, colour and width state of every button from the current sheet.
  virtual void UpdateControl() = 0;
};

// Drafts of modified sheets. Every modified sheet of the user is written to the drafts folder a
// moment after its last change, and offered back after the next load; a save or a delete removes the
// sheet's draft.
class TDraftKeeper : public QObject {
 public:
  // AOwner: the window the boxes belong to.
  TDraftKeeper(T2DDrawPanel& ADrawPanel, TSheetHolds& AHolds, QWidget& AOwner, TDraftKeeperHost& AHost);
  ~TDraftKeeper() override;
  TDraftKeeper(const TDraftKeeper&) = delete;
  TDraftKeeper& operator=(const TDraftKeeper&) = delete;

  QString DraftFolder() const;
  // The user changed the sheet: its draft is written once the changes pause.
  void DraftSheetChanged(TSketraLayer* ASheet);
  // Takes the snapshots of the changed sheets now and hands them to the writer; AWait: until the
  // drafts are on disk.
  void WriteDrafts(bool AWait = false);
  // The sheet's draft is of no more use (saved or deleted).
  void DropDraft(TSketraLayer* ASheet);
  // The sheet is gone: only its address is left to forget.
  void SheetRemoved(TSketraLayer* ASheet);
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
  // The user agreed to lose the unsaved changes: the modified sheets' drafts go, and none is written
  // any more.
  void DiscardDrafts();
  // The window closed (not by the project's deletion, AIsFoceClose): the changes since the last draft
  // are on disk when this returns, unless the user chose to lose them.
  void WriteDraftsOnClose(bool AIsFoceClose);
  // The window goes, before its sheets: as WriteDraftsOnClose, then the writer finishes what it was
  // asked and ends.
  void CloseWriter(bool AIsFoceClose);

 private:
  TSheetDraftHeader DraftHeaderOf(TSketraLayer* ASheet);
  // A draft written or not, on the user-interface thread.
  void DraftWritten(const QString& AFileName, bool AOk, int AErrno);
  void TellDraftFailure();

  T2DDrawPanel& FDrawPanel;
  TSheetHolds& FHolds;
  QWidget& FOwner;
  TDraftKeeperHost& FHost;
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
  QTimer FTmrDraft;
  // Last: freed first, finishing what it was asked before the drafts' state goes.
  std::unique_ptr<TSheetDraftWriter> FDraftWriter;
};
