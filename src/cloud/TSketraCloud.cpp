#include "cloud/TSketraCloud.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <cstring>
#include <exception>

#include "cloud/FileDigest.h"
#include "cloud/TReqCreateNewSketra.h"
#include "cloud/TReqDeleteSketraLayer.h"
#include "cloud/TReqDownPaperProject.h"
#include "cloud/TReqGetSketra.h"
#include "cloud/TReqUpdateSketraProperty.h"
#include "cloud/TReqUploadPaperConfig.h"
#include "cloud/TReqUploadPaperConfigfinished.h"
#include "cloud/TRspCreateNewSketra.h"
#include "cloud/TRspDeleteSketraLayer.h"
#include "cloud/TRspGetSketra.h"
#include "cloud/TRspUpdateSketraProperty.h"
#include "cloud/TRspUploadPaperConfig.h"
#include "cloud/TRspUploadPaperConfigfinished.h"
#include "host/TConfigPath.h"
#include "platform/http/TSyncHttpIntf.h"
#include "platform/session/THostSession.h"

namespace {

const QString kProjectPath = QStringLiteral("/project/getshapepaperdis.action");
const QString kSheetPath = QStringLiteral("/project/getsketra.action");
const QString kCreatePath = QStringLiteral("/project/create2dconfigfile.action");
const QString kDeletePath = QStringLiteral("/project/deletesketra.action");
const QString kUploadPath = QStringLiteral("/project/upload2dfile.action");
const QString kUploadFinishedPath = QStringLiteral("/project/upload2dfilefinished.action");
const QString kUpdatePath = QStringLiteral("/project/update-2d-configfile.action");

QString TextOf(const char16_t* units, size_t capacity) {
  size_t n = 0;
  while (n < capacity && units[n] != 0) ++n;
  return QString::fromUtf16(units, static_cast<qsizetype>(n));
}

template <size_t N>
void StoreText(char16_t (&dest)[N], const QString& text) {
  std::memset(dest, 0, sizeof dest);
  std::memcpy(dest, text.utf16(), qMin(static_cast<size_t>(text.size()), N) * sizeof(char16_t));
}

// The base file's type comes from the service and becomes part of a local file name: only letters
// and digits are kept, so it can never lead out of the cache folder.
QString SafeFileType(const QString& AType) {
  QString out;
  for (QChar c : AType) {
    if (c.unicode() < 128 && c.isLetterOrNumber()) out.append(c);
  }
  out.truncate(16);
  return out.isEmpty() ? QStringLiteral("dat") : out;
}

// The reason a person is given for an exchange that failed; the number beside it is the transport's.
QString TransportReason(const THttpResult& r) {
  switch (r.Failure) {
    case THttpFailure::Address:
      return QStringLiteral("地址无效：只接受 http 和 https");
    case THttpFailure::CannotConnect:
      return QStringLiteral("无法连接到服务器");
    case THttpFailure::NoAnswer:
      return QStringLiteral("服务器没有响应");
    case THttpFailure::ConnectionLost:
      return QStringLiteral("与服务器的连接中断");
    case THttpFailure::Secure:
      return QStringLiteral("无法建立安全连接");
    case THttpFailure::Ended:
      return QStringLiteral("请求已取消");
    case THttpFailure::LocalFile:
      return QStringLiteral("下载的文件无法写入");
    case THttpFailure::TooLarge:
      return QStringLiteral("服务器返回的数据过大");
    case THttpFailure::TimedOut:
      return QStringLiteral("服务器响应太慢，已超时");
    case THttpFailure::Encoded:
      return QStringLiteral("服务器返回的文件经过编码，无法使用");
    case THttpFailure::Redirected:
      return QStringLiteral("服务器把请求转到了别处，未跟随");
    case THttpFailure::Status:
    case THttpFailure::None:
      // An answer the caller refuses by its status (the upload wants exactly 200).
      if (r.ResponseCode > 0) return QStringLiteral("服务器返回 HTTP %1").arg(r.ResponseCode);
      return QStringLiteral("网络错误");
    case THttpFailure::Other:
      break;
  }
  return QStringLiteral("网络错误");
}

TCloudResult TransportFailure(const THttpResult& r) {
  TCloudResult out;
  out.ErrorID = r.ResponseCode;
  out.Transport = true;
  out.Detail = r.Error;
  out.ErrMsg = TransportReason(r);
  return out;
}

// The store address of an upload is used as it came, so it must stand on its own: an http or https
// address with a host. Anything else (missing, relative, another scheme) would send the archive to
// the service itself or nowhere sensible.
bool IsAbsoluteWebAddress(const QString& AURL) {
  const QUrl url(AURL, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// A request refused before it was sent because its address is not one the transport takes.
TCloudResult AddressRefused(const QString& AURL) {
  THttpResult refused;
  refused.ResponseCode = TSyncHttpIntf::kUnsupportedScheme;
  refused.Failure = THttpFailure::Address;
  refused.Error = QStringLiteral("not an absolute http or https address: \"%1\"").arg(AURL.left(200));
  return TransportFailure(refused);
}

}  // namespace

TSketraCloud::TSketraCloud()
    : FHandle(std::make_unique<QObject>()),
      FHttp(std::make_unique<TSyncHttpIntf>()),
      FPaperProjectInfo(std::make_unique<TRspDownPaperProject>()),
      FLastError(std::make_unique<TRspCommonError>()),
      FBaseURL(DefaultBaseURL()) {
  SetLimits(TCloudLimits::FromEnvironment());
}

TSketraCloud::~TSketraCloud() {
  FIsDestroy = true;
  FHttp->Disconnect();
  std::vector<TWorker> workers;
  {
    std::lock_guard lock(FWorkersLock);
    workers.swap(FWorkers);
  }
  for (TWorker& w : workers) {
    if (w.Thread.joinable()) w.Thread.join();
  }
  // Events the workers queued and nobody handled yet go with the handle.
  FHandle.reset();
}

QString TSketraCloud::DefaultBaseURL() {
  const QString named = qEnvironmentVariable("SKETRA_CLOUD_URL");
  if (!named.isEmpty()) return named;
  if (std::optional<THostSession> s = THostSession::Load(); s && !s->Server.isEmpty()) return s->Server;
  return QString::fromLatin1(kLoopbackService);
}

QString TSketraCloud::BaseFileName(qint32 AProjectID, const QString& AFileType) {
  return TConfigPath::Instance().PaperCachePath() + QString::number(AProjectID) + QLatin1Char('.') +
         SafeFileType(AFileType);
}

QString TSketraCloud::BaseURL() const {
  std::lock_guard lock(FLock);
  return FBaseURL;
}

void TSketraCloud::SetBaseURL(const QString& AURL) {
  std::lock_guard lock(FLock);
  FBaseURL = AURL;
  while (FBaseURL.endsWith(QLatin1Char('/'))) FBaseURL.chop(1);
}

qint32 TSketraCloud::ProjectID() const {
  std::lock_guard lock(FLock);
  return FProjectID;
}

void TSketraCloud::SetProjectID(qint32 AValue) {
  std::lock_guard lock(FLock);
  FProjectID = AValue;
}

std::unique_ptr<TRspDownPaperProject> TSketraCloud::PaperProjectInfo() const {
  auto copy = std::make_unique<TRspDownPaperProject>();
  std::lock_guard lock(FLock);
  copy->CopyFrom(FPaperProjectInfo.get());
  return copy;
}

std::unique_ptr<TRspCommonError> TSketraCloud::LastError() const {
  auto copy = std::make_unique<TRspCommonError>();
  std::lock_guard lock(FLock);
  // Field by field: the record's own class is not one the reader accepts, so it cannot be copied
  // through JSON as the responses are.
  copy->SetErrorID(FLastError->ErrorID());
  copy->SetErrMsg(FLastError->ErrMsg());
  return copy;
}

void TSketraCloud::ClearLastError() {
  std::lock_guard lock(FLock);
  FLastError->SetErrorID(0);
  FLastError->SetErrMsg(QString());
}

TClientUserSignInfo TSketraCloud::UserSignInfo() const {
  std::lock_guard lock(FLock);
  return FUserSignInfo;
}

void TSketraCloud::SetUserSignInfo(const TClientUserSignInfo& AValue) {
  std::lock_guard lock(FLock);
  FUserSignInfo = AValue;
}

void TSketraCloud::SetUser(qint32 AOstrelID, const QString& ANickName, const QString& ASign) {
  TClientUserSignInfo info{};
  info.MyOstrelID = AOstrelID;
  StoreText(info.NickName, ANickName);
  StoreText(info.Sign, ASign);
  SetUserSignInfo(info);
}

void TSketraCloud::SetOnProjectDownProgress(TOnProjectDownProgress AHandler) {
  std::lock_guard lock(FLock);
  FOnProjectDownProgress = std::move(AHandler);
}

void TSketraCloud::SetOnProjectDownFinish(TOnDownloadFinish AHandler) {
  std::lock_guard lock(FLock);
  FOnProjectDownFinish = std::move(AHandler);
}

void TSketraCloud::SetOnConfigDownloadFinish(TOnDownloadFinish AHandler) {
  std::lock_guard lock(FLock);
  FOnConfigDownloadFinish = std::move(AHandler);
}

void TSketraCloud::ReadUserSignInfo(qint32 AOstrelID) {
  TClientUserSignInfo info = UserSignInfo();
  OstrelReadUserSignInfo(AOstrelID, &info);
  SetUserSignInfo(info);
}

void TSketraCloud::SignRequest(THttpReqProtocolBase& ARequest, qint32* AOstrelID) const {
  std::lock_guard lock(FLock);
  ARequest.SetSign(TextOf(FUserSignInfo.Sign, 128));
  if (AOstrelID != nullptr) *AOstrelID = FUserSignInfo.MyOstrelID;
}

QString TSketraCloud::AbsoluteURL(const QString& AURL) const {
  const QUrl url(AURL.trimmed());
  if (!url.isRelative()) return url.toString(QUrl::FullyEncoded);
  return QUrl(BaseURL() + QLatin1Char('/')).resolved(url).toString(QUrl::FullyEncoded);
}

TCloudResult TSketraCloud::Call(const QString& APath, THttpReqProtocolBase& ARequest,
                                THttpRspProtocolBase& AResponse) {
  THttpRequest r;
  const QString url = BaseURL() + APath;
  const TCloudLimits limits = Limits();
  r.MaxBodyBytes = limits.MaxRecordBytes;
  r.DeadlineMs = limits.RecordDeadlineMs;
  r.DeadlineBytesPerSecond = 0;
  // The request carries the token: it goes to this address or nowhere.
  r.FollowRedirects = false;
  if (ARequest.HttpType() == HM_Post) {
    r.Verb = THttpVerb::Post;
    r.URL = url;
    r.Body = TSyncHttpIntf::FormBody(ARequest.GetPackageString());
    r.ContentType = QStringLiteral("application/x-www-form-urlencoded");
  } else {
    r.URL = TSyncHttpIntf::JoinQuery(url, ARequest.GetPackageString());
  }
  const THttpResult got = FHttp->Send(r);
  if (!got.Ok) {
    // The address carries the token: only the path goes to the log.
    qWarning().noquote() << "cloud request" << APath << "failed:" << got.ResponseCode << got.Error;
    return TransportFailure(got);
  }
  try {
    AResponse.AssignFromJson(QString::fromUtf8(got.Body));
  } catch (const std::exception&) {
    // A body the reader cannot fill counts as refused, like one it does not accept at all.
    AResponse.SetErrorID(-1);
    AResponse.SetErrMsg(QString());
  }
  if (AResponse.ErrorID() != 0) return {false, AResponse.ErrorID(), AResponse.ErrMsg(), {}, false};
  return TCloudResult::Success();
}

void TSketraCloud::SetTimeOut(int AConnectTimeout, int AReadTimeout) {
  {
    std::lock_guard lock(FLock);
    FLimits.ConnectMs = AConnectTimeout;
    FLimits.StallMs = AReadTimeout;
  }
  FHttp->SetTimeOut(AConnectTimeout, AReadTimeout);
}

TCloudLimits TSketraCloud::Limits() const {
  std::lock_guard lock(FLock);
  return FLimits;
}

void TSketraCloud::SetLimits(const TCloudLimits& ALimits) {
  {
    std::lock_guard lock(FLock);
    FLimits = ALimits;
  }
  FHttp->SetTimeOut(ALimits.ConnectMs, ALimits.StallMs);
}

std::vector<TSketraCloud::TFailedFile> TSketraCloud::FailedFiles() const {
  std::lock_guard lock(FLock);
  return FFailedFiles;
}

void TSketraCloud::AddFailedFile(const QString& AFileName, qint32 APaperID, const THttpResult& AResult) {
  std::lock_guard lock(FLock);
  FFailedFiles.push_back({AFileName, APaperID, TransportFailure(AResult)});
}

void TSketraCloud::SetLastError(const TCloudResult& AResult) {
  std::lock_guard lock(FLock);
  FLastError->SetErrorID(AResult.ErrorID);
  FLastError->SetErrMsg(AResult.ErrMsg);
}

void TSketraCloud::CopyToLastError(const THttpRspProtocolBase& AResponse) {
  std::lock_guard lock(FLock);
  FLastError->CopyFrom(&AResponse);
}

bool TSketraCloud::Keep(const TCloudResult& AResult) {
  if (!AResult.Ok) SetLastError(AResult);
  return AResult.Ok;
}

TCloudResult TSketraCloud::TryCreateNewPaperLayer(qint32 AProjectID, const QString& APaperName,
                                                  const QString& AColor, TSketraConfigItem* AConfigItem) {
  TReqCreateNewSketra req;
  qint32 user = 0;
  SignRequest(req, &user);
  req.SetOstrelID(user);
  req.SetProjectID(AProjectID);
  req.SetColor(AColor);
  // The name the user gave the sheet before its first save; without it the service would name the
  // sheet itself and the user's name would be gone at the next load.
  req.SetPaperName(APaperName);
  TRspCreateNewSketra rsp;
  TCloudResult result = Call(kCreatePath, req, rsp);
  if (result.Ok && AConfigItem != nullptr) AConfigItem->CopyFrom(rsp.ConfigFile());
  return result;
}

bool TSketraCloud::CreateNewPaperLayer(qint32 AProjectID, const QString& APaperName, const QString& AColor,
                                       TSketraConfigItem* AConfigItem) {
  return Keep(TryCreateNewPaperLayer(AProjectID, APaperName, AColor, AConfigItem));
}

TCloudResult TSketraCloud::TryDeletePaperLayer(qint32 APaperLayerID) {
  TReqDeleteSketraLayer req;
  qint32 user = 0;
  SignRequest(req, &user);
  req.SetOstrelID(user);
  req.SetTwodID(APaperLayerID);
  TRspDeleteSketraLayer rsp;
  return Call(kDeletePath, req, rsp);
}

bool TSketraCloud::DeletePaperLayer(qint32 AProjectID, qint32 APaperLayerID) {
  Q_UNUSED(AProjectID);  // the service knows the sheet's project
  return Keep(TryDeletePaperLayer(APaperLayerID));
}

TCloudResult TSketraCloud::TryUpdatePaperProperty(qint32 APaperID, const QString& APaperName,
                                                  const QString& APaperColor) {
  TReqUpdateSketraProperty req;
  qint32 user = 0;
  SignRequest(req, &user);
  req.SetOstrelID(user);
  req.SetTwodID(APaperID);
  req.SetPaperName(APaperName);
  req.SetColor(APaperColor);
  TRspUpdateSketraProperty rsp;
  return Call(kUpdatePath, req, rsp);
}

bool TSketraCloud::UpdatePaperProperty(qint32 APaperID, const QString& APaperName,
                                       const QString& APaperColor) {
  return Keep(TryUpdatePaperProperty(APaperID, APaperName, APaperColor));
}

TCloudResult TSketraCloud::TryUploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName,
                                                bool IsNew) {
  const std::optional<QString> digest = TryFileMD5(AFileName);
  if (!digest) return {false, kLocalFileUnreadable, QStringLiteral("本地文件无法读取"), AFileName, false};

  TReqUploadPaperConfig step1;
  qint32 user = 0;
  SignRequest(step1, &user);
  step1.SetOstrelID(user);
  step1.SetProjectID(AProjectID);
  step1.SetTwodID(APaperID);
  step1.SetFileName(QFileInfo(AFileName).fileName());
  step1.Setmd5(*digest);
  TRspUploadPaperConfig where;
  TCloudResult result = Call(kUploadPath, step1, where);
  if (!result.Ok) return result;

  if (!IsAbsoluteWebAddress(where.OssUrl())) {
    qWarning().noquote() << "archive upload refused: the store address" << where.OssUrl().left(200)
                         << "is not an absolute http or https address";
    return AddressRefused(where.OssUrl());
  }
  THttpRequest put;
  put.Verb = THttpVerb::Put;
  put.URL = where.OssUrl();
  put.ContentType = QStringLiteral("application/zip");
  {
    const TCloudLimits limits = Limits();
    put.MaxBodyBytes = limits.MaxRecordBytes;
    put.DeadlineMs = limits.TransferDeadlineMs;
    put.DeadlineBytesPerSecond = limits.TransferBytesPerSecond;
  }
  {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
      return {false, kLocalFileUnreadable, QStringLiteral("本地文件无法读取"), AFileName, false};
    }
    put.Body = file.readAll();
  }
  const THttpResult stored = FHttp->Send(put);
  if (!stored.Ok || stored.ResponseCode != 200) {
    qWarning().noquote() << "archive upload failed:" << stored.ResponseCode << stored.Error;
    return TransportFailure(stored);
  }

  TReqUploadPaperConfigfinished step3;
  SignRequest(step3, &user);
  step3.SetOstrelID(user);
  step3.SetTwodID(APaperID);
  step3.SetIsNew(IsNew);
  TRspUploadPaperConfigfinished done;
  const TCloudResult finished = Call(kUploadFinishedPath, step3, done);
  // The archive is written again by every save; until the service has it, it is the only copy of
  // the work, so it goes only once the upload is complete.
  if (finished.Ok) QFile::remove(AFileName);
  return finished;
}

bool TSketraCloud::UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName,
                                     bool IsNew) {
  {
    std::lock_guard lock(FLock);
    FLastError->SetErrMsg(QString());
  }
  return Keep(TryUploadPaperConfig(AProjectID, APaperID, AFileName, IsNew));
}

// ---- downloads on worker threads

void TSketraCloud::StartWorker(std::function<void()> AWork) {
  std::lock_guard lock(FWorkersLock);
  for (auto it = FWorkers.begin(); it != FWorkers.end();) {
    if (it->Done->load()) {
      it->Thread.join();
      it = FWorkers.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([work = std::move(AWork), done] {
    try {
      work();
    } catch (const std::exception& e) {
      qWarning() << "cloud download stopped:" << e.what();
    }
    done->store(true);
  });
  FWorkers.push_back({std::move(thread), done});
}

bool TSketraCloud::IsBusy() {
  std::lock_guard lock(FWorkersLock);
  for (const TWorker& w : FWorkers) {
    if (!w.Done->load()) return true;
  }
  return false;
}

void TSketraCloud::DownPaperProject(qint32 AProjectID) {
  StartWorker([this, AProjectID] { RunProjectDownload(AProjectID); });
}

void TSketraCloud::DownloadConfig(qint32 APaperID) {
  StartWorker([this, APaperID] { RunSheetDownload(APaperID); });
}

// Handlers run on the thread that owns the client; the handler is read under the lock because the
// UI may replace it while a worker is posting.
template <class Handler, class... Args>
void TSketraCloud::PostEvent(Handler TSketraCloud::*AHandler, Args... AArgs) {
  QMetaObject::invokeMethod(
      FHandle.get(),
      [this, AHandler, AArgs...] {
        Handler handler;
        {
          std::lock_guard lock(FLock);
          handler = this->*AHandler;
        }
        if (handler) handler(this, AArgs...);
      },
      Qt::QueuedConnection);
}

void TSketraCloud::PostProgress(qint32 AProgress) {
  PostEvent(&TSketraCloud::FOnProjectDownProgress, AProgress);
}

void TSketraCloud::PostProjectFinish(qint32 AErrorID, qint32 AID) {
  PostEvent(&TSketraCloud::FOnProjectDownFinish, AErrorID, AID);
}

void TSketraCloud::PostConfigFinish(qint32 AErrorID, qint32 AID) {
  PostEvent(&TSketraCloud::FOnConfigDownloadFinish, AErrorID, AID);
}

THttpResult TSketraCloud::Download(const QString& AURL, const QString& AFileName, qint64 AMaxBytes,
                                   std::function<void(int)> AOnPercent) {
  THttpRequest r;
  r.URL = AbsoluteURL(AURL);
  r.FileName = AFileName;
  const TCloudLimits limits = Limits();
  r.MaxBodyBytes = AMaxBytes;
  r.DeadlineMs = limits.TransferDeadlineMs;
  r.DeadlineBytesPerSecond = limits.TransferBytesPerSecond;
  // A file's address carries no token: a redirect to where the file is kept is followed.
  r.FollowRedirects = true;
  if (AOnPercent) r.OnPercent = [on = std::move(AOnPercent)](int, int percent, qint64) { on(percent); };
  THttpResult got = FHttp->Send(r);
  if (!got.Ok)
    qWarning().noquote() << "download into" << AFileName << "failed:" << got.ResponseCode << got.Error;
  return got;
}

void TSketraCloud::RunProjectDownload(qint32 AProjectID) {
  {
    std::lock_guard lock(FLock);
    FFailedFiles.clear();
  }
  TReqDownPaperProject req;
  qint32 user = 0;
  SignRequest(req, &user);
  req.SetProjectID(AProjectID);
  req.SetOstrelID(user);
  TRspDownPaperProject rsp;
  const TCloudResult result = Call(kProjectPath, req, rsp);
  if (!result.Ok) {
    if (result.Transport) {
      SetLastError(result);
      PostProjectFinish(kProjectRequestFailed, 0);
    } else {
      CopyToLastError(rsp);
      PostProjectFinish(rsp.ErrorID(), 0);
    }
    return;
  }
  {
    std::lock_guard lock(FLock);
    FPaperProjectInfo->CopyFrom(&rsp);
  }
  const TCloudLimits limits = Limits();

  const QString base = BaseFileName(rsp.ProjectID(), rsp.FileType());
  const std::optional<QString> cached = TryFileMD5(base);
  if (!cached || cached->compare(rsp.md5(), Qt::CaseInsensitive) != 0) {
    const THttpResult got = Download(rsp.DownURL(), base, limits.MaxBaseFileBytes,
                                     [this](int percent) { PostProgress(percent); });
    // Sheets are laid over the picture: without the project's own there is nothing to load them on,
    // and the user is told so instead of waiting for a picture that does not come.
    if (!got.Ok) {
      if (FIsDestroy) return;
      AddFailedFile(base, 0, got);
      SetLastError(TransportFailure(got));
      PostProjectFinish(
          got.ResponseCode == TSyncHttpIntf::kUnsupportedScheme ? kProjectRequestFailed : kBaseFileFailed, 0);
      return;
    }
  }
  if (FIsDestroy) return;

  const QString folder = TConfigPath::Instance().ProjectPath(user, rsp.ProjectID());
  const TSketraConfigList* list = rsp.PaperList();
  const int count = list != nullptr ? list->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const TSketraConfigItem* item = list->GetItem(i);
    const QString url = item->DownURL().trimmed();
    if (!url.isEmpty()) {
      const QString archive = folder + QString::number(item->PaperID()) + QStringLiteral(".zip");
      const THttpResult got = Download(url, archive, limits.MaxArchiveBytes, {});
      if (got.ResponseCode == TSyncHttpIntf::kUnsupportedScheme) {
        SetLastError(TransportFailure(got));
        PostProjectFinish(kProjectRequestFailed, 0);
        return;
      }
      // One sheet that does not come in leaves the others to load; it is named to whoever asks.
      if (!got.Ok && !FIsDestroy) AddFailedFile(archive, item->PaperID(), got);
    }
    if (FIsDestroy) return;
    PostProgress(100 + (i + 1) * 100 / count);
  }
  PostProjectFinish(0, rsp.ProjectID());
}

void TSketraCloud::RunSheetDownload(qint32 APaperID) {
  TReqGetSketra req;
  qint32 user = 0;
  SignRequest(req, &user);
  req.SetOstrelID(user);
  req.SetTwodID(APaperID);
  TRspGetSketra rsp;
  const TCloudResult result = Call(kSheetPath, req, rsp);
  if (!result.Ok) {
    SetLastError(result);
    // A refusal by the service is reported too, so the editor never waits for an answer that
    // does not come.
    PostConfigFinish(result.ErrorID, APaperID);
    return;
  }
  qint32 projectID = 0;
  {
    std::lock_guard lock(FLock);
    projectID = FProjectID;
    TSketraConfigList* list = FPaperProjectInfo->PaperList();
    if (list == nullptr) {
      list = new TSketraConfigList();
      FPaperProjectInfo->SetPaperList(list);
    }
    TSketraConfigItem* found = nullptr;
    for (int i = 0; i < list->Count() && found == nullptr; ++i) {
      if (list->GetItem(i)->PaperID() == APaperID) found = list->GetItem(i);
    }
    // The record says whether the service holds an archive of the sheet, so that the editor can
    // tell a sheet with none from one whose file did not come.
    if (found != nullptr) {
      found->SetUpdateTime(rsp.UpdateTime());
      found->SetDownURL(rsp.DownURL());
      // A rename on the cloud reaches the sheet list with the next download of the sheet.
      found->SetPaperName(rsp.PaperName());
    } else {
      auto* item = new TSketraConfigItem();
      item->SetPaperID(APaperID);
      item->SetUploadTime(rsp.UploadTime());
      item->SetUpdateTime(rsp.UpdateTime());
      item->SetColor(rsp.Color());
      item->SetCreatorName(rsp.CreatorName());
      item->SetPaperName(rsp.PaperName());
      item->SetCreatorOstrelID(rsp.CreatorOstrelID());
      item->SetDownURL(rsp.DownURL());
      list->Add(item);
    }
  }
  const QString url = rsp.DownURL().trimmed();
  if (url.isEmpty()) {
    // A sheet with no archive on the service yet: its record is all there is, and the editor is
    // told so instead of waiting for a file that never comes.
    if (!FIsDestroy) PostConfigFinish(0, APaperID);
    return;
  }
  const QString file = TConfigPath::Instance().ProjectPath(user, projectID) + QString::number(APaperID) +
                       QStringLiteral(".zip");
  const THttpResult got = Download(url, file, Limits().MaxArchiveBytes, {});
  if (FIsDestroy) return;
  // An archive that did not come in whole is not reported as loaded: the file that was there stays.
  if (!got.Ok) {
    SetLastError(TransportFailure(got));
    PostConfigFinish(got.ResponseCode != 0 ? got.ResponseCode : kProjectRequestFailed, APaperID);
    return;
  }
  PostConfigFinish(0, APaperID);
}
