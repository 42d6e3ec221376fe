#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QProgressBar;
class QWidget;
class T2DDrawPanel;
class TProjectLoadWorker;
class TRspDownPaperProject;
class TSketraCloud;
class TSketraConfigItem;
class TSketraLayer;

// What the project load needs from the rest of the window.
class TProjectLoadHost {
 public:
  virtual ~TProjectLoadHost() = default;
  virtual void ShowProjectState(int ACode) = 0;
  virtual void RefreshPaperList() = 0;
  virtual void UpdateControl() = 0;
  // Every sheet is attached, or the load ended without a picture: the window shows the project
  // (caption, stored sheet order, view, bars) and handles what waited for the load.
  virtual void ProjectLoadFinished() = 0;
  // True while a save or a box keeps the sheets in hand: a sheet read meanwhile waits to be attached
  // until AttachHeldSheets.
  virtual bool IsSheetAttachHeld() const = 0;
  // Another user's sheet joined the top of the stack: the list's selected row follows the sheet it
  // showed.
  virtual void SheetAddedOnTop() = 0;
};

// The project load: once the cloud has downloaded the project, the base picture and every sheet's
// archive are read and decoded on a worker thread; the window takes the picture, then one sheet per
// turn of the event loop, so that it keeps painting and answering while a large project comes in.
// Also the reload of one sheet after the host said it changed, and the arrival of one another user
// made: its archive is read on the same kind of worker and only attached on the user-interface thread.
class TProjectLoad {
 public:
  // AProjectInfo: the window's copy of the project as the service described it, filled here.
  // AOwner: the window, owner of the boxes and of the posted steps. AGauge: the bottom bar's gauge,
  // showing the download, then the picture and each sheet.
  TProjectLoad(TProjectLoadHost& AHost, QWidget* AOwner, QProgressBar& AGauge, T2DDrawPanel& APanel,
               TSketraCloud& ACloud, TRspDownPaperProject& AProjectInfo);
  ~TProjectLoad();
  TProjectLoad(const TProjectLoad&) = delete;
  TProjectLoad& operator=(const TProjectLoad&) = delete;

  // ---- Cloud events ----
  void DoProjectDownProgress(TSketraCloud* Sender, qint32 AProgress);
  void DoProjectDownFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 AProjectID);
  void DoConfigDownloadFinish(TSketraCloud* Sender, qint32 AErrorID, qint32 APaperID);
  // The host says another user's sheet changed: its record and archive are downloaded again.
  void UpdatePaperLayer(qint32 APaperID);
  // The host says a sheet was made on the cloud: when it is not loaded, its record and archive are
  // downloaded and it joins the top of the stack, without becoming current. The user's own sheet
  // is left alone.
  void AddPaperLayer(qint32 APaperID);
  // The host says a sheet was deleted: a download or read of it under way attaches nothing.
  void ForgetPaperLayer(qint32 APaperID);
  // A save or a box let go of the sheets: the sheet reads that waited are attached.
  void AttachHeldSheets();

  // True from the end of the download until every sheet of the project is attached: the picture and
  // the archives are read on a worker thread meanwhile, and nothing can be edited.
  bool IsProjectLoading() const { return FIsLoadingProject; }
  // True once every sheet of the project is in: the user may work.
  bool IsAllowWork() const { return FIsAllowWork; }
  // The file the base picture was loaded from (empty before).
  const QString& BasePictureFile() const { return FBasePictureFile; }
  // The window is going: the load's thread ends before anything it would hand its sheets to goes.
  void StopWorker();
  // Ends a load under way: its thread is gone when this returns, and nothing it read is attached.
  void StopProjectLoad();
  // The sheet is gone: only its address is left to forget.
  void SheetRemoved(TSketraLayer* ASheet);

 private:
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
  // One sheet downloaded again or for the first time: read on FSheetWorker, then attached.
  void StartNextSheetRead();
  void SheetReadDone(qint32 APaperID, const std::shared_ptr<TLoadedSheet>& ASheet);
  void AttachSheetRead(qint32 APaperID, TLoadedSheet& ASheet);
  void SheetFlightEnded(qint32 APaperID);

  TProjectLoadHost& FHost;
  QWidget* FOwner;
  QProgressBar& FGauge;
  T2DDrawPanel& FDrawPanel;
  TSketraCloud& FCloud;
  TRspDownPaperProject& FProjectInfo;
  bool FIsAllowWork = false;
  QString FBasePictureFile;
  // Its worker, the sheet records it loads and how many of them are attached.
  std::unique_ptr<TProjectLoadWorker> FLoadWorker;
  std::vector<std::unique_ptr<TSketraConfigItem>> FLoadRecords;
  int FLoadedSheets = 0;
  // The sheets this load made, in record order (null once removed), hidden until all are in.
  std::vector<TSketraLayer*> FLoadSheets;
  // Sheets read and waiting for their turn, and the timer that attaches the next one.
  std::deque<std::shared_ptr<TLoadedSheet>> FLoadReady;
  QTimer FTmrAttach;
  bool FIsLoadingProject = false;

  // Sheets the host told of that are being downloaded, read or attached, by id: a second message
  // about one of them downloads it again once the first has been attached, so that no download
  // writes an archive the worker is reading.
  struct TSheetFlight {
    bool Adding = false;  // not loaded when the host told of it
    bool Again = false;   // changed again meanwhile
  };
  std::map<qint32, TSheetFlight> FSheetFlights;
  // The worker that reads single sheets, the downloaded sheets waiting for it, and the reads that
  // wait for a save or a box to let go of the sheets.
  std::unique_ptr<TProjectLoadWorker> FSheetWorker;
  std::deque<qint32> FSheetReads;
  bool FSheetReading = false;
  std::deque<std::pair<qint32, std::shared_ptr<TLoadedSheet>>> FHeldSheets;
  // Sheets the host said were deleted.
  std::set<qint32> FDeletedSheets;
};
