#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cloud/TCloudLimits.h"
#include "cloud/TCloudResult.h"
#include "cloud/TRspCommonError.h"
#include "cloud/TRspDownPaperProject.h"
#include "platform/session/SignModule.h"

class THttpReqProtocolBase;
class THttpRspProtocolBase;
class TSketraConfigItem;
class TSyncHttpIntf;
struct THttpResult;

// The client of the cloud service: downloads a project (its record, base file and sheet archives) or
// one sheet on worker threads, whose events arrive on the thread that created the client; creates,
// renames and deletes sheets and uploads a sheet's archive synchronously. Records that workers and
// callers share are guarded; freeing the client stops and waits for its workers.
class TSketraCloud {
 public:
  using TOnProjectDownProgress = std::function<void(TSketraCloud* Sender, qint32 Progress)>;
  using TOnDownloadFinish = std::function<void(TSketraCloud* Sender, qint32 ErrorID, qint32 ID)>;

  // The program's own code for a project request that failed.
  static constexpr qint32 kProjectRequestFailed = 7001;
  // The program's own code for a local archive that cannot be read for an upload.
  static constexpr qint32 kLocalFileUnreadable = 7002;
  // The service's ErrorID for a sheet it does not have (deleted by someone else, or never there).
  static constexpr qint32 kSheetNotFound = 1004;
  // The program's own code for a project whose base file could not be downloaded whole.
  static constexpr qint32 kBaseFileFailed = 7003;

  // A file of the last project download that did not come in; the file that was there before (if
  // any) is left as it was.
  struct TFailedFile {
    QString FileName;
    qint32 PaperID = 0;  // 0 for the project's base file
    TCloudResult Reason;
  };

  // Create on the user-interface thread: events are delivered there.
  TSketraCloud();
  ~TSketraCloud();
  TSketraCloud(const TSketraCloud&) = delete;
  TSketraCloud& operator=(const TSketraCloud&) = delete;

  // The service's base address: $SKETRA_CLOUD_URL, else the server of the host's session, else the
  // reference service on loopback.
  static QString DefaultBaseURL();
  static constexpr const char* kLoopbackService = "http://127.0.0.1:8686";
  QString BaseURL() const;
  // Where a project's base file is kept: the picture cache folder, the project id, a point and the
  // service's file type cut to letters and digits ("dat" when none is left). The download writes it
  // and the editor opens it, so the two never disagree whatever the file address ends with.
  static QString BaseFileName(qint32 AProjectID, const QString& AFileType);
  void SetBaseURL(const QString& AURL);
  // Milliseconds to wait for a connection, and the longest stretch an answer may stall or trickle,
  // before a request fails (15 000 and 30 000 unless set).
  void SetTimeOut(int AConnectTimeout, int AReadTimeout);
  // Deadlines and the longest answers of each kind of exchange; the time-outs above included.
  TCloudLimits Limits() const;
  void SetLimits(const TCloudLimits& ALimits);

  qint32 ProjectID() const;
  void SetProjectID(qint32 AValue);
  // Copies: the records may change under a running download.
  std::unique_ptr<TRspDownPaperProject> PaperProjectInfo() const;
  std::unique_ptr<TRspCommonError> LastError() const;
  // Empties the last-error record, so that what it holds after a call is that call's failure.
  void ClearLastError();
  TClientUserSignInfo UserSignInfo() const;
  void SetUserSignInfo(const TClientUserSignInfo& AValue);
  // Fills the user record from plain values (the token is cut to the record's 128 units).
  void SetUser(qint32 AOstrelID, const QString& ANickName, const QString& ASign);

  void SetOnProjectDownProgress(TOnProjectDownProgress AHandler);
  void SetOnProjectDownFinish(TOnDownloadFinish AHandler);
  void SetOnConfigDownloadFinish(TOnDownloadFinish AHandler);

  // True while a download worker runs. Its events may still be queued when it turns false.
  bool IsBusy();
  // The files that the last project download could not bring in, in the order it tried them
  // (empty when it brought in all). A project download ends with its failure event when the base file
  // is among them; sheets that failed leave the rest of the download to go on.
  std::vector<TFailedFile> FailedFiles() const;

  // Start a worker and return at once.
  void DownPaperProject(qint32 AProjectID);
  void DownloadConfig(qint32 APaperID);

  bool CreateNewPaperLayer(qint32 AProjectID, const QString& APaperName, const QString& AColor,
                           TSketraConfigItem* AConfigItem);
  bool DeletePaperLayer(qint32 AProjectID, qint32 APaperLayerID);
  bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew);
  bool UpdatePaperProperty(qint32 APaperID, const QString& APaperName, const QString& APaperColor);
  // Reads that user's record from the session library straight into the client's copy.
  void ReadUserSignInfo(qint32 AOstrelID);

  // The typed operations under the Boolean ones; they leave the last-error record alone.
  TCloudResult TryCreateNewPaperLayer(qint32 AProjectID, const QString& APaperName, const QString& AColor,
                                      TSketraConfigItem* AConfigItem);
  TCloudResult TryDeletePaperLayer(qint32 APaperLayerID);
  TCloudResult TryUploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew);
  TCloudResult TryUpdatePaperProperty(qint32 APaperID, const QString& APaperName, const QString& APaperColor);

  // Sends ARequest to the path and reads the answer into AResponse.
  TCloudResult Call(const QString& APath, THttpReqProtocolBase& ARequest, THttpRspProtocolBase& AResponse);

 private:
  struct TWorker {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };

  void StartWorker(std::function<void()> AWork);
  void RunProjectDownload(qint32 AProjectID);
  void RunSheetDownload(qint32 APaperID);
  THttpResult Download(const QString& AURL, const QString& AFileName, qint64 AMaxBytes,
                       std::function<void(int)> AOnPercent);
  void AddFailedFile(const QString& AFileName, qint32 APaperID, const THttpResult& AResult);
  QString AbsoluteURL(const QString& AURL) const;
  void SignRequest(THttpReqProtocolBase& ARequest, qint32* AOstrelID) const;
  bool Keep(const TCloudResult& AResult);
  void SetLastError(const TCloudResult& AResult);
  void CopyToLastError(const THttpRspProtocolBase& AResponse);
  void PostProgress(qint32 AProgress);
  template <class Handler, class... Args>
  void PostEvent(Handler TSketraCloud::*AHandler, Args... AArgs);
  void PostProjectFinish(qint32 AErrorID, qint32 AID);
  void PostConfigFinish(qint32 AErrorID, qint32 AID);

  std::unique_ptr<QObject> FHandle;  // lives on the creating thread; events are queued to it
  std::unique_ptr<TSyncHttpIntf> FHttp;
  mutable std::mutex FLock;  // guards everything below but the workers
  TOnDownloadFinish FOnProjectDownFinish;
  TOnDownloadFinish FOnConfigDownloadFinish;
  TOnProjectDownProgress FOnProjectDownProgress;
  std::unique_ptr<TRspDownPaperProject> FPaperProjectInfo;
  qint32 FProjectID = 0;
  std::unique_ptr<TRspCommonError> FLastError;
  TClientUserSignInfo FUserSignInfo{};
  QString FBaseURL;
  TCloudLimits FLimits;
  std::vector<TFailedFile> FFailedFiles;
  std::atomic<bool> FIsDestroy{false};
  std::mutex FWorkersLock;
  std::vector<TWorker> FWorkers;
};
