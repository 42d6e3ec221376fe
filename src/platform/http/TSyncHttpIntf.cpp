#include "platform/http/TSyncHttpIntf.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <climits>
#include <map>
#include <memory>

#include "platform/core/PrivateFiles.h"
#include "platform/http/HttpEncoding.h"

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns one easy handle.
class TCurlEasy {
 public:
  TCurlEasy() : FHandle(curl_easy_init()) {}
  ~TCurlEasy() {
    if (FHandle != nullptr) curl_easy_cleanup(FHandle);
  }
  TCurlEasy(const TCurlEasy&) = delete;
  TCurlEasy& operator=(const TCurlEasy&) = delete;
  TCurlEasy(TCurlEasy&& other) noexcept : FHandle(other.FHandle) { other.FHandle = nullptr; }
  TCurlEasy& operator=(TCurlEasy&& other) noexcept {
    std::swap(FHandle, other.FHandle);
    return *this;
  }
  CURL* get() const { return FHandle; }

 private:
  CURL* FHandle;
};

// Owns a header list.
class TCurlHeaders {
 public:
  TCurlHeaders() = default;
  ~TCurlHeaders() { curl_slist_free_all(FList); }
  TCurlHeaders(const TCurlHeaders&) = delete;
  TCurlHeaders& operator=(const TCurlHeaders&) = delete;
  void Append(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    curl_slist* next = curl_slist_append(FList, bytes.constData());
    if (next != nullptr) FList = next;
  }
  curl_slist* get() const { return FList; }

 private:
  curl_slist* FList = nullptr;
};

struct TTransfer {
  QByteArray Body;
  QByteArray Headers;
  QSaveFile* File = nullptr;
  bool WriteFailed = false;
  const std::atomic<quint64>* Generation = nullptr;
  quint64 StartGeneration = 0;
  TSyncHttpIntf::TOnNotifyPercent OnPercent;
  int ID = 0;
  int LastPercent = -1;
  CURL* Handle = nullptr;
  // Limits.
  qint64 MaxBody = 0;
  qint64 Received = 0;
  bool TooLarge = false;
  QByteArray Encoding;  // the Content-Encoding of the answer under way
  bool Encoded = false;
  std::chrono::steady_clock::time_point Start;
  qint64 DeadlineMs = 0;
  qint64 BytesPerSecond = 0;
  bool PastDeadline = false;
};

bool IsIdentity(const QByteArray& encoding) {
  return encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
  // A file is kept as the server sends it: an encoded one would be stored as something else.
  if (t->File != nullptr && !IsIdentity(t->Encoding)) {
    t->Encoded = true;
    return 0;
  }
  // Counted after decoding: a small compressed answer may stand for a huge one.
  t->Received += static_cast<qint64>(n);
  if (t->Received > t->MaxBody) {
    t->TooLarge = true;
    return 0;
  }
  if (t->File != nullptr) {
    if (t->File->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
      t->WriteFailed = true;
      return 0;
    }
  } else {
    t->Body.append(data, static_cast<qsizetype>(n));
  }
  return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const QByteArray line(data, static_cast<qsizetype>(size * count));
  // The head of every answer comes here, redirects included; the body belongs to the last one.
  if (line.startsWith("HTTP/")) t->Encoding.clear();
  const qsizetype colon = line.indexOf(':');
  if (colon > 0 && line.left(colon).trimmed().compare("content-encoding", Qt::CaseInsensitive) == 0)
    t->Encoding = line.mid(colon + 1).trimmed();
  t->Headers.append(line);
  return size * count;
}

void ReportPercent(TTransfer* t, int percent) {
  if (!t->OnPercent || percent == t->LastPercent) return;
  t->LastPercent = percent;
  curl_off_t speed = 0;
  curl_easy_getinfo(t->Handle, CURLINFO_SPEED_DOWNLOAD_T, &speed);
  t->OnPercent(t->ID, percent, static_cast<qint64>(speed));
}

int Progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<TTransfer*>(user);
  if (t->Generation->load() != t->StartGeneration) return 1;  // Disconnect was called
  if (t->BytesPerSecond > 0) {
    // The deadline moves on with what was moved: a large transfer has its time, a trickle does not.
    const qint64 elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t->Start)
            .count();
    const qint64 moved = static_cast<qint64>(dlnow) + static_cast<qint64>(ulnow);
    if (elapsed > t->DeadlineMs + moved * 1000 / t->BytesPerSecond) {
      t->PastDeadline = true;
      return 1;
    }
  }
  if (dltotal > 0) ReportPercent(t, static_cast<int>(dlnow * 100 / dltotal));
  return 0;
}

// What a transport error means to the user. A time-out before the connection stood is a server that
// cannot be reached; after it, one that does not answer, or (once an answer began) one too slow.
THttpFailure FailureOf(CURLcode code, bool connected, bool answering) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return THttpFailure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      if (!connected) return THttpFailure::CannotConnect;
      return answering ? THttpFailure::TimedOut : THttpFailure::NoAnswer;
    case CURLE_FILESIZE_EXCEEDED:
      return THttpFailure::TooLarge;
    case CURLE_GOT_NOTHING:
      return THttpFailure::NoAnswer;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return THttpFailure::ConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return THttpFailure::Secure;
    case CURLE_WRITE_ERROR:
      return THttpFailure::LocalFile;
    case CURLE_ABORTED_BY_CALLBACK:
      return THttpFailure::Ended;
    default:
      return THttpFailure::Other;
  }
}

bool SchemeAllowed(const QString& url) {
  const QString scheme = QUrl(url).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

TSyncHttpIntf::TSyncHttpIntf() {
  GlobalInit();
}

TSyncHttpIntf::~TSyncHttpIntf() = default;

void TSyncHttpIntf::SetOnNotifyWorkSize(TOnNotifyWorkSize AHandler) {
  std::lock_guard lock(FLock);
  FOnNotifyWorkSize = std::move(AHandler);
}

void TSyncHttpIntf::SetOnNotifyPercent(TOnNotifyPercent AHandler) {
  std::lock_guard lock(FLock);
  FOnNotifyPercent = std::move(AHandler);
}

QString TSyncHttpIntf::RawHeaders() const {
  std::lock_guard lock(FLock);
  return FLastHeaders;
}

int TSyncHttpIntf::ResponseCode() const {
  std::lock_guard lock(FLock);
  return FLastCode;
}

QString TSyncHttpIntf::HttpRspData() const {
  std::lock_guard lock(FLock);
  return QString::fromUtf8(FLastBody);
}

void TSyncHttpIntf::Disconnect() {
  FGeneration.fetch_add(1);
}

void TSyncHttpIntf::SetTimeOut(int AConnectTimeout, int AReadTimeout) {
  std::lock_guard lock(FLock);
  FConnectTimeout = AConnectTimeout;
  FReadTimeout = AReadTimeout;
}

void TSyncHttpIntf::SetReferer(const QString& AURL) {
  std::lock_guard lock(FLock);
  FReferer = AURL;
}

void TSyncHttpIntf::SetContentType(const QString& AContentType) {
  std::lock_guard lock(FLock);
  FContentType = AContentType;
}

void TSyncHttpIntf::ClearCustomHeaders() {
  std::lock_guard lock(FLock);
  FCustomHeaders.clear();
}

void TSyncHttpIntf::AddCustomHeader(const QString& AName, const QString& AValue) {
  std::lock_guard lock(FLock);
  FCustomHeaders.append({AName, AValue});
}

QString TSyncHttpIntf::JoinQuery(const QString& AReqURL, const QString& AParams) {
  if (AParams.isEmpty()) return AReqURL;
  return AReqURL + (AReqURL.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + AParams;
}

QByteArray TSyncHttpIntf::FormBody(const QString& ALines) {
  QStringList parts;
  for (const QString& line : ALines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
      parts.append(XGHTTPEncode(line));
    } else {
      parts.append(XGHTTPEncode(line.left(eq)) + QLatin1Char('=') + XGHTTPEncode(line.mid(eq + 1)));
    }
  }
  return parts.join(QLatin1Char('&')).toLatin1();
}

bool TSyncHttpIntf::Remember(const THttpResult& AResult) {
  std::lock_guard lock(FLock);
  FLastCode = AResult.ResponseCode;
  FLastBody = AResult.Body;
  return AResult.Ok;
}

bool TSyncHttpIntf::Get(const QString& AReqURL, const QString& AParams) {
  THttpRequest r;
  r.URL = JoinQuery(AReqURL, AParams);
  return Remember(Send(r));
}

bool TSyncHttpIntf::Get(const QString& AReqURL, const QString& AParams, const QString& AFileName) {
  THttpRequest r;
  r.URL = JoinQuery(AReqURL, AParams);
  r.FileName = AFileName;
  r.ReportPercent = true;
  return Remember(Send(r));
}

bool TSyncHttpIntf::Post(const QString& AReqURL, const QString& AParams) {
  THttpRequest r;
  r.Verb = THttpVerb::Post;
  r.URL = AReqURL;
  r.Body = FormBody(AParams);
  r.ContentType = QStringLiteral("application/x-www-form-urlencoded");
  return Remember(Send(r));
}

bool TSyncHttpIntf::Post(const QString& AReqURL, const char* AData, qint64 ASize) {
  THttpRequest r;
  r.Verb = THttpVerb::Post;
  r.URL = AReqURL;
  r.Body = QByteArray(AData, static_cast<qsizetype>(ASize));
  return Remember(Send(r));
}

bool TSyncHttpIntf::PostMultiPartStream(const QString& AReqURL, const char* AData, qint64 ASize) {
  THttpRequest r;
  r.Verb = THttpVerb::Post;
  r.URL = AReqURL;
  r.Body = QByteArray(AData, static_cast<qsizetype>(ASize));
  r.ContentType = QStringLiteral("multipart/form-data");
  return Remember(Send(r));
}

bool TSyncHttpIntf::Put(const QString& AReqURL, const char* AData, qint64 ASize) {
  THttpRequest r;
  r.Verb = THttpVerb::Put;
  r.URL = AReqURL;
  r.Body = QByteArray(AData, static_cast<qsizetype>(ASize));
  return Remember(Send(r));
}

THttpResult TSyncHttpIntf::Send(const THttpRequest& ARequest) {
  THttpResult result;
  if (!SchemeAllowed(ARequest.URL)) {
    result.ResponseCode = kUnsupportedScheme;
    result.Error = QStringLiteral("only http and https addresses are accepted");
    result.Failure = THttpFailure::Address;
    return result;
  }
  TCurlEasy easy;
  if (easy.get() == nullptr) {
    result.ResponseCode = -CURLE_FAILED_INIT;
    result.Error = QStringLiteral("the HTTP client could not be created");
    result.Failure = THttpFailure::Other;
    return result;
  }
  CURL* h = easy.get();

  TTransfer t;
  t.Handle = h;
  t.Generation = &FGeneration;
  t.StartGeneration = FGeneration.load();
  const bool toFile = !ARequest.FileName.isEmpty();
  t.MaxBody = ARequest.MaxBodyBytes > 0 ? ARequest.MaxBodyBytes : toFile ? kMaxFileBytes : kMaxAnswerBytes;
  t.DeadlineMs = qMax(1, ARequest.DeadlineMs);
  t.BytesPerSecond = qMax<qint64>(0, ARequest.DeadlineBytesPerSecond);
  TCurlHeaders headers;
  int connectTimeout = 0;
  int readTimeout = 0;
  QString contentType = ARequest.ContentType;
  {
    std::lock_guard lock(FLock);
    t.ID = FID;
    if (ARequest.OnPercent) {
      t.OnPercent = ARequest.OnPercent;
    } else if (ARequest.ReportPercent) {
      t.OnPercent = FOnNotifyPercent;
    }
    connectTimeout = FConnectTimeout;
    readTimeout = FReadTimeout;
    if (!FReferer.isEmpty()) curl_easy_setopt(h, CURLOPT_REFERER, FReferer.toUtf8().constData());
    if (contentType.isEmpty()) contentType = FContentType;
    for (const auto& [name, value] : FCustomHeaders) headers.Append(name + QStringLiteral(": ") + value);
  }

  const QByteArray url = ARequest.URL.toUtf8();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, ARequest.FollowRedirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(qMin<qint64>(connectTimeout, t.DeadlineMs)));
  // The read time-out: give up when the exchange moved less than the low speed for that long.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(qMax(1, readTimeout / 1000)));
  // The deadline: exact when fixed; when it moves with the bytes, the progress callback keeps it and
  // this is the latest it could reach with the whole body at the cap.
  qint64 hardMs = t.DeadlineMs;
  if (t.BytesPerSecond > 0) {
    const qint64 most = t.MaxBody + static_cast<qint64>(ARequest.Body.size());
    hardMs = most / t.BytesPerSecond >= (LONG_MAX / 2000)
                 ? LONG_MAX / 2
                 : t.DeadlineMs + most / t.BytesPerSecond * 1000 + 1000;
  }
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(hardMs));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.MaxBody));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // Answers in memory may come compressed (and are capped as decoded); files are asked for as they
  // are kept, and one that comes encoded anyway is refused.
  if (!toFile) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Large bodies are sent at once rather than after a 100-continue round trip.
  headers.Append(QStringLiteral("Expect:"));

  if (ARequest.Verb != THttpVerb::Get) {
    if (ARequest.Verb == THttpVerb::Put) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ARequest.Body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, ARequest.Body.constData());
    headers.Append(QStringLiteral("Content-Type: ") +
                   (contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType));
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<QSaveFile> file;
  if (toFile) {
    // Written beside the old file and put in its place only when the whole answer is in. QSaveFile
    // writes into the target of a link: a link put in the file's place is dropped first, so the
    // download makes a file of its own there.
    if (QFileInfo(ARequest.FileName).isSymLink()) QFile::remove(ARequest.FileName);
    file = std::make_unique<QSaveFile>(ARequest.FileName);
    if (!file->open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(*file)) {
      result.ResponseCode = -CURLE_WRITE_ERROR;
      result.Error = QStringLiteral("the download file cannot be written: %1").arg(file->errorString());
      result.Failure = THttpFailure::LocalFile;
      return result;
    }
    t.File = file.get();
    if (t.OnPercent) ReportPercent(&t, 0);
  }

  t.Start = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  {
    std::lock_guard lock(FLock);
    FLastHeaders = QString::fromUtf8(t.Headers);
  }
  const auto fail = [&](int ACode, THttpFailure AFailure, const QString& AError) {
    result.ResponseCode = ACode;
    result.Failure = AFailure;
    result.Error = AError;
    if (file) file->cancelWriting();
    return result;
  };

  if (t.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return fail(kTooLarge, THttpFailure::TooLarge,
                QStringLiteral("the answer is longer than the %1 bytes this exchange takes").arg(t.MaxBody));
  if (t.Encoded || (file && code == CURLE_OK && !IsIdentity(t.Encoding)))
    return fail(kEncoded, THttpFailure::Encoded,
                QStringLiteral("the file came with the content encoding \"%1\"; files are taken only as sent")
                    .arg(QString::fromLatin1(t.Encoding.left(40))));
  if (t.PastDeadline)
    return fail(kTimedOut, THttpFailure::TimedOut,
                QStringLiteral("the answer did not come in before the exchange's deadline"));
  if (code != CURLE_OK) {
    if (code == CURLE_ABORTED_BY_CALLBACK)
      return fail(kAborted, THttpFailure::Ended, QStringLiteral("the connection was ended"));
    curl_off_t connectedAfter = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectedAfter);
    curl_off_t startedAfter = 0;
    curl_easy_getinfo(h, CURLINFO_STARTTRANSFER_TIME_T, &startedAfter);
    // An error status is the server's word; an answer that began well and then failed is the
    // transport's failure, told by its own number rather than by the good status it started with.
    return fail(status >= 400 ? static_cast<int>(status) : -static_cast<int>(code),
                status >= 400 ? THttpFailure::Status : FailureOf(code, connectedAfter > 0, startedAfter > 0),
                QString::fromUtf8(curl_easy_strerror(code)));
  }
  result.ResponseCode = static_cast<int>(status);
  if (status >= 400) {
    result.Body = std::move(t.Body);
    return fail(static_cast<int>(status), THttpFailure::Status,
                QStringLiteral("the server answered with status %1").arg(status));
  }
  if (status >= 300 && !ARequest.FollowRedirects)
    return fail(
        static_cast<int>(status), THttpFailure::Redirected,
        QStringLiteral("the server sent the request elsewhere (status %1); not followed").arg(status));
  if (file) {
    if (!file->commit()) {
      result.Error = QStringLiteral("the download file cannot be written: %1").arg(file->errorString());
      result.Failure = THttpFailure::LocalFile;
      return result;
    }
    ReportPercent(&t, 100);
  }
  result.Body = std::move(t.Body);
  result.Ok = true;
  return result;
}

namespace {

struct THandedOut {
  std::mutex Lock;
  std::map<int, std::unique_ptr<TSyncHttpIntf>> Clients;
  int LastID = 0;
};

THandedOut& HandedOut() {
  static THandedOut h;
  return h;
}

}  // namespace

TSyncHttpIntf* InitSyncHttp() {
  THandedOut& h = HandedOut();
  std::lock_guard lock(h.Lock);
  auto client = std::make_unique<TSyncHttpIntf>();
  client->SetID(++h.LastID);
  TSyncHttpIntf* raw = client.get();
  h.Clients.emplace(raw->ID(), std::move(client));
  return raw;
}

void FreeSyncHttp(int AID) {
  std::unique_ptr<TSyncHttpIntf> gone;
  THandedOut& h = HandedOut();
  std::lock_guard lock(h.Lock);
  if (auto it = h.Clients.find(AID); it != h.Clients.end()) {
    gone = std::move(it->second);
    h.Clients.erase(it);
  }
}
