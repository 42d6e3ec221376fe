#include "platform/http/TSyncHttpIntf.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>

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
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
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
  t->Headers.append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

void ReportPercent(TTransfer* t, int percent) {
  if (!t->OnPercent || percent == t->LastPercent) return;
  t->LastPercent = percent;
  curl_off_t speed = 0;
  curl_easy_getinfo(t->Handle, CURLINFO_SPEED_DOWNLOAD_T, &speed);
  t->OnPercent(t->ID, percent, static_cast<qint64>(speed));
}

int Progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(user);
  if (t->Generation->load() != t->StartGeneration) return 1;  // Disconnect was called
  if (dltotal > 0) ReportPercent(t, static_cast<int>(dlnow * 100 / dltotal));
  return 0;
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
    return result;
  }
  TCurlEasy easy;
  if (easy.get() == nullptr) {
    result.ResponseCode = -CURLE_FAILED_INIT;
    result.Error = QStringLiteral("the HTTP client could not be created");
    return result;
  }
  CURL* h = easy.get();

  TTransfer t;
  t.Handle = h;
  t.Generation = &FGeneration;
  t.StartGeneration = FGeneration.load();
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
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
  // The read time-out: give up when nothing at all arrived for that long.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(qMax(1, readTimeout / 1000)));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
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
  if (!ARequest.FileName.isEmpty()) {
    // QSaveFile writes into the target of a link: a link put in the file's place is dropped first,
    // so the download makes a file of its own there.
    if (QFileInfo(ARequest.FileName).isSymLink()) QFile::remove(ARequest.FileName);
    file = std::make_unique<QSaveFile>(ARequest.FileName);
    if (!file->open(QIODevice::WriteOnly)) {
      result.ResponseCode = -CURLE_WRITE_ERROR;
      result.Error = QStringLiteral("the download file cannot be written: %1").arg(file->errorString());
      return result;
    }
    t.File = file.get();
    if (t.OnPercent) ReportPercent(&t, 0);
  }

  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  {
    std::lock_guard lock(FLock);
    FLastHeaders = QString::fromUtf8(t.Headers);
  }

  if (code != CURLE_OK) {
    if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.ResponseCode = kAborted;
      result.Error = QStringLiteral("the connection was ended");
    } else {
      result.ResponseCode = status > 0 ? static_cast<int>(status) : -static_cast<int>(code);
      result.Error = QString::fromUtf8(curl_easy_strerror(code));
    }
    if (file) file->cancelWriting();
    return result;
  }
  result.ResponseCode = static_cast<int>(status);
  if (status >= 400) {
    result.Error = QStringLiteral("the server answered with status %1").arg(status);
    result.Body = std::move(t.Body);
    if (file) file->cancelWriting();
    return result;
  }
  if (file) {
    if (!file->commit()) {
      result.Error = QStringLiteral("the download file cannot be written: %1").arg(file->errorString());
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
