#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

// What went wrong in an exchange, in the terms a person is told.
enum class THttpFailure {
  None,            // it worked, or the caller judges the status itself
  Address,         // not an http or https address
  CannotConnect,   // the server's name was not found, nobody listens there, or no connection in time
  NoAnswer,        // connected, but the server sent nothing in time, or closed without an answer
  ConnectionLost,  // the connection broke while the request or the answer was under way
  Status,          // the server answered with an error status (400 and above)
  Secure,          // the secure connection could not be set up or its peer not verified
  Ended,           // the exchange was ended here (Disconnect)
  LocalFile,       // the download could not be written here
  TooLarge,        // the answer is longer than this exchange takes (announced or sent)
  TimedOut,        // the answer did not come in whole before the exchange's deadline
  Encoded,         // a file came with a content encoding: files are stored only as sent
  Redirected,      // the server sent the request elsewhere, and this exchange does not follow
  Other,
};

// What one exchange gave: the result every caller of the transport should look at. The Boolean
// operations below are built on it.
struct THttpResult {
  bool Ok = false;       // a response arrived with a status below 400 (and a download was stored)
  int ResponseCode = 0;  // the HTTP status; without one, the negative transport error number
  QByteArray Body;       // the response body (empty for downloads into a file)
  QString Error;         // why it failed; never holds the address or the parameters (they carry the token)
  THttpFailure Failure = THttpFailure::None;
};

enum class THttpVerb { Get, Post, Put };

struct THttpRequest {
  THttpVerb Verb = THttpVerb::Get;
  QString URL;          // complete address, query included
  QByteArray Body;      // for POST and PUT
  QString ContentType;  // for POST and PUT
  QString FileName;     // GET only: store the body in this file (replaced only when the download succeeded)
  bool ReportPercent = false;  // call the object's percent callback during the download
  // A callback for this download alone; taken instead of the object's when set.
  std::function<void(int AID, int APercent, qint64 AvgSpeed)> OnPercent;

  // Limits of this exchange. A server that trickles, sends without end, or inflates a small answer
  // into a huge one ends the exchange with a failure instead of holding the caller or its memory.
  // The longest answer body taken (after any content decoding); 0: kMaxAnswerBytes for an answer
  // held in memory, kMaxFileBytes for a download into a file.
  qint64 MaxBodyBytes = 0;
  // The whole exchange, connection included, ends by then...
  int DeadlineMs = 30000;
  // ... moved on by one second for every so many bytes sent or received (0: a fixed deadline), so
  // a large transfer has the time it needs and a trickle does not.
  qint64 DeadlineBytesPerSecond = 16 * 1024;
  // Off for requests that carry a secret: a redirect is then a failure, never a second request
  // that takes the secret to another address.
  bool FollowRedirects = true;
};

// The synchronous HTTP client: libcurl's easy interface, one fresh handle per exchange, so worker
// threads and the user-interface thread may use one object at the same time. Only http and https are
// spoken, also on redirects, and TLS peers are verified. Answers held in memory may come compressed
// and are counted as decoded; downloads into files neither ask for nor take a content encoding, so
// a file is stored byte for byte as the server keeps it.
class TSyncHttpIntf {
 public:
  using TOnNotifyPercent = std::function<void(int AID, int APercent, qint64 AvgSpeed)>;
  using TOnNotifyWorkSize = std::function<void(qint64 AID, qint64 AWorkSize)>;

  // Transport error numbers (negated in ResponseCode) that callers may test for.
  static constexpr int kUnsupportedScheme = -1;
  static constexpr int kAborted = -42;
  static constexpr int kTimedOut = -28;
  static constexpr int kTooLarge = -63;
  static constexpr int kEncoded = -61;

  // The default caps of an answer's body: in memory, and stored in a file.
  static constexpr qint64 kMaxAnswerBytes = 16LL * 1024 * 1024;
  static constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
  // Slower than this for the read time-out (SetTimeOut) in a row, an exchange fails.
  static constexpr long kLowSpeedBytesPerSecond = 1024;

  TSyncHttpIntf();
  ~TSyncHttpIntf();
  TSyncHttpIntf(const TSyncHttpIntf&) = delete;
  TSyncHttpIntf& operator=(const TSyncHttpIntf&) = delete;

  void SetOnNotifyWorkSize(TOnNotifyWorkSize AHandler);
  // Installs or (given an empty function) removes the progress callback of downloads into files. It
  // is called on the thread that runs the download.
  void SetOnNotifyPercent(TOnNotifyPercent AHandler);
  QString RawHeaders() const;
  QString CookieText() const { return {}; }
  // Status and body of the last exchange made through this object, by whichever thread. Code that
  // shares the object between threads uses the THttpResult that Send returns instead.
  int ResponseCode() const;
  QString HttpRspData() const;
  int ID() const { return FID; }
  void SetID(int AValue) { FID = AValue; }

  // Ends every exchange running now; they fail with kAborted.
  void Disconnect();
  // Milliseconds: to connect, and the longest time an exchange may move fewer than
  // kLowSpeedBytesPerSecond (a server that thinks, stalls or trickles). Each exchange's deadline
  // (THttpRequest) holds besides.
  void SetTimeOut(int AConnectTimeout, int AReadTimeout);
  void SetReferer(const QString& AURL);
  void SetContentType(const QString& AContentType);
  void ClearCustomHeaders();
  void AddCustomHeader(const QString& AName, const QString& AValue);

  // AParams: a query string (values already encoded), appended after "?".
  bool Get(const QString& AReqURL, const QString& AParams);
  // Stores the body in AFileName; progress goes to the percent callback.
  bool Get(const QString& AReqURL, const QString& AParams, const QString& AFileName);
  // AParams: one name=value per line (CR LF), values not encoded; sent as an URL-encoded form.
  bool Post(const QString& AReqURL, const QString& AParams);
  bool Post(const QString& AReqURL, const char* AData, qint64 ASize);
  bool PostMultiPartStream(const QString& AReqURL, const char* AData, qint64 ASize);
  bool Put(const QString& AReqURL, const char* AData, qint64 ASize);

  // The typed form under all of the above.
  THttpResult Send(const THttpRequest& ARequest);

  static QString JoinQuery(const QString& AReqURL, const QString& AParams);
  // The form body of name=value lines: each name and value percent-encoded, joined with "&".
  static QByteArray FormBody(const QString& ALines);

 private:
  bool Remember(const THttpResult& AResult);

  int FID = 0;
  mutable std::mutex FLock;
  TOnNotifyPercent FOnNotifyPercent;
  TOnNotifyWorkSize FOnNotifyWorkSize;
  int FConnectTimeout = 15000;
  int FReadTimeout = 30000;
  QString FReferer;
  QString FContentType;
  QList<QPair<QString, QString>> FCustomHeaders;
  int FLastCode = 0;
  QByteArray FLastBody;
  QString FLastHeaders;
  std::atomic<quint64> FGeneration{0};
};

// The hand-out pair of the transport library: InitSyncHttp makes a client with a new ID, FreeSyncHttp
// frees the client of that ID (an unknown ID is ignored). Owners inside the program hold a
// std::unique_ptr<TSyncHttpIntf> instead.
TSyncHttpIntf* InitSyncHttp();
void FreeSyncHttp(int AID);
