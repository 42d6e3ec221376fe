#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/http/TSyncHttpIntf.h"

class QObject;

// Follows one project's change feed on the cloud service, on a thread of its own, for as long as the
// object lives. Each change is handed to OnChange, and each turn of the connection (lost, back, the
// feed ran ahead of us) to OnNote, both on the thread that made the object: they are queued to that
// thread's event loop. When the service cannot be reached or refuses, it waits before it asks again,
// twice as long each time up to MaxBackoffMs, and it never asks again at once after a quick answer
// with nothing in it.
class THostFeed {
 public:
  struct TChange {
    qint64 Seq = 0;
    qint32 SheetID = 0;
    QString Kind;  // "created", "changed", "renamed", "deleted"
  };
  struct TOptions {
    int WaitMs = 20000;  // how long the service may hold a question
    int MinBackoffMs = 250;
    int MaxBackoffMs = 8000;
    int MinRoundMs = 250;  // the least time between two questions answered with nothing
  };
  using TOnChange = std::function<void(const TChange& AChange)>;
  using TOnNote = std::function<void(const QString& AText)>;

  THostFeed(qint32 AProjectID, TOnChange AOnChange, TOnNote AOnNote, const TOptions& AOptions);
  THostFeed(qint32 AProjectID, TOnChange AOnChange, TOnNote AOnNote)
      : THostFeed(AProjectID, std::move(AOnChange), std::move(AOnNote), TOptions()) {}
  ~THostFeed();
  THostFeed(const THostFeed&) = delete;
  THostFeed& operator=(const THostFeed&) = delete;

  // The service and the sign-in to ask with; a new login renews the token. Follows from the
  // current end of the feed the first time it is given.
  void SetSession(const QString& AServer, qint32 AUserID, const QString& AToken);

 private:
  void Run();
  // Waits up to AMs unless the object is going; false when it is.
  bool Rest(int AMs);
  void Queue(std::function<void()> AWork);

  const qint32 FProjectID;
  const TOnChange FOnChange;
  const TOnNote FOnNote;
  const TOptions FOptions;
  QObject* FHome;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false;
  QString FServer;
  qint32 FUserID = 0;
  QString FToken;
  TSyncHttpIntf FHttp;  // shared with the destructor, which ends a held question
  std::atomic<bool> FDone{false};
  std::thread FThread;
};
