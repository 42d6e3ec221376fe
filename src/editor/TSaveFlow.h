#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QWidget;
class T2DDrawPanel;
class TRspDownPaperProject;
class TSheetSnapshot;
class TSketraCloud;
class TSketraConfigItem;
class TSketraLayer;

// What the save flow asks of the window and of the window's other parts.
class TSaveFlowHost {
 public:
  virtual ~TSaveFlowHost() = default;

  // Enabled, pressed, colour and width state of every button from the current sheet.
  virtual void UpdateControl() = 0;
  // The sheet list shows the sheets as they are now.
  virtual void RefreshPaperList() = 0;
  // The per-project settings: the sheet order (with the selected row) and the visibility.
  virtual void SavePaperListSort() = 0;
  virtual void SavePaperListVisible() = 0;
  // The bottom bar's tip line shows AText; an empty text clears and hides it.
  virtual void SetTipInfo(const QString& AText) = 0;
  // The save is over: the host messages that waited for it are handled, in the order they came.
  virtual void ReplayHeldMessages() = 0;
  // A host or delete close came while saving: the window closes once the event under way is over.
  virtual void QueueClose() = 0;
  // The window, when minimized, is shown again so that a question about it can be seen.
  virtual void RestoreMinimized() = 0;
  // Whether the save command is enabled now (the current sheet is modified).
  virtual bool IsSaveEnabled() const = 0;
  // Posts to the host's message endpoint of the signed-in user.
  virtual void PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam) = 0;
  // The drafts: a saved sheet's is of no more use; the user chose to lose every unsaved change; the
  // host's close asks whether the drafts keep what is unsaved.
  virtual void DropDraft(TSketraLayer* ASheet) = 0;
  virtual void DiscardDrafts() = 0;
  virtual bool DraftsKeepUnsavedWork() = 0;
};

// The save command and the questions asked before the window closes: every modified sheet is saved
// behind the busy window while a worker writes and uploads them; meanwhile the window refuses to close
// and the host's messages wait.
class TSaveFlow {
 public:
  // AOwner: the window the busy window and the boxes belong to.
  TSaveFlow(T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud, const TRspDownPaperProject& AProjectInfo,
            QWidget& AOwner, TSaveFlowHost& AHost);
  TSaveFlow(const TSaveFlow&) = delete;
  TSaveFlow& operator=(const TSaveFlow&) = delete;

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
  // unsaved sheets as needed. AIsNotifyClose: the host asked; cleared when the window stays after
  // all, so that the next close is the user's. AIsFoceClose: the project was deleted.
  bool FormCloseQuery(bool& AIsNotifyClose, bool AIsFoceClose);
  // True when no sheet is modified, or the user had them all saved ("保存并退出") or agrees to lose
  // the changes ("不保存"); "取消", or a failed save, keeps the window.
  bool ConfirmExit();
  // The host is closing the window: offers to save modified sheets; the window closes either way.
  void AskSaveOnNotifyClose();
  // "@到云组": asks to save unsaved sheets first, then asks the host to share the project with its group.
  void BtnCopyToCloudClick();

 private:
  T2DDrawPanel& FDrawPanel;
  TSketraCloud& FCloud;
  const TRspDownPaperProject& FProjectInfo;
  QWidget& FOwner;
  TSaveFlowHost& FHost;
  bool FIsSaving = false;
  // A host or delete close came while saving: done when the save is over.
  bool FCloseAfterSave = false;
};
