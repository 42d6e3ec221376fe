#include "tools/ostrel-host/THostFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <memory>

THostFeed::THostFeed(qint32 AProjectID, TOnChange AOnChange, TOnNote AOnNote, const TOptions& AOptions)
    : FProjectID(AProjectID),
      FOnChange(std::move(AOnChange)),
      FOnNote(std::move(AOnNote)),
      FOptions(AOptions),
      FHome(new QObject()) {
  // A held question sends nothing until it is answered: the read time-out waits longer than that.
  FHttp.SetTimeOut(5000, FOptions.WaitMs + 10000);
  FThread = std::thread([this] {
    Run();
    FDone = true;
  });
}

THostFeed::~THostFeed() {
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  // A question the service holds is ended here; one that started just now, too.
  while (!FDone) {
    FHttp.Disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FThread.join();
  // Work queued by the thread and not yet run goes with its receiver.
  delete FHome;
}

void THostFeed::SetSession(const QString& AServer, qint32 AUserID, const QString& AToken) {
  {
    std::lock_guard lock(FLock);
    FServer = AServer;
    FUserID = AUserID;
    FToken = AToken;
  }
  FWake.notify_all();
}

bool THostFeed::Rest(int AMs) {
  std::unique_lock lock(FLock);
  FWake.wait_for(lock, std::chrono::milliseconds(AMs), [this] { return FStop; });
  return !FStop;
}

void THostFeed::Queue(std::function<void()> AWork) {
  QMetaObject::invokeMethod(FHome, std::move(AWork), Qt::QueuedConnection);
}

void THostFeed::Run() {
  qint64 after = -1;  // -1: not following yet; the first answer gives the feed's end
  int backoff = FOptions.MinBackoffMs;
  QString trouble;  // what went wrong last, told once until it is over
  for (;;) {
    QString server, token;
    qint32 user = 0;
    {
      std::unique_lock lock(FLock);
      FWake.wait(lock, [this] { return FStop || !FServer.isEmpty(); });
      if (FStop) return;
      server = FServer;
      token = FToken;
      user = FUserID;
    }
    THttpRequest r;
    r.URL = TSyncHttpIntf::JoinQuery(server + QStringLiteral("/project/changes.action"),
                                     QStringLiteral("ostrelid=%1&sign=%2&projectid=%3&after=%4&wait=%5")
                                         .arg(user)
                                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)))
                                         .arg(FProjectID)
                                         .arg(after)
                                         .arg(after < 0 ? 0 : FOptions.WaitMs));
    r.DeadlineMs = FOptions.WaitMs + 15000;
    r.FollowRedirects = false;  // the question carries the token
    QElapsedTimer round;
    round.start();
    const THttpResult result = FHttp.Send(r);
    QString problem;
    QJsonObject answer;
    if (!result.Ok) {
      problem = QStringLiteral("the service cannot be reached (%1)").arg(result.Error);
    } else {
      answer = QJsonDocument::fromJson(result.Body).object();
      const int error = answer.value(QStringLiteral("errorid")).toInt(-1);
      if (error != 0)
        problem = QStringLiteral("the service refuses the project's changes: %1(%2)")
                      .arg(answer.value(QStringLiteral("errmsg")).toString())
                      .arg(error);
    }
    if (!problem.isEmpty()) {
      if (problem != trouble) {
        trouble = problem;
        Queue([this, problem] { FOnNote(problem + QStringLiteral("; asking again later")); });
      }
      if (!Rest(backoff)) return;
      backoff = std::min(backoff * 2, FOptions.MaxBackoffMs);
      continue;
    }
    backoff = FOptions.MinBackoffMs;
    if (!trouble.isEmpty()) {
      trouble.clear();
      Queue(
          [this] { FOnNote(QStringLiteral("the service answers again; following the project's changes")); });
    }
    const qint64 last = answer.value(QStringLiteral("last")).toInteger();
    if (after < 0) {
      Queue([this, last] { FOnNote(QStringLiteral("following the project's changes from %1").arg(last)); });
    } else if (answer.value(QStringLiteral("reload")).toBool()) {
      // Changes were missed (pruned from the feed, or the service's database is another one): the
      // editor learns of them when it opens the project again.
      Queue([this, after, last] {
        FOnNote(QStringLiteral("changes after %1 are no longer in the feed; following from %2")
                    .arg(after)
                    .arg(last));
      });
    }
    const QJsonArray events = answer.value(QStringLiteral("events")).toArray();
    for (const QJsonValue& v : events) {
      const QJsonObject e = v.toObject();
      TChange change{e.value(QStringLiteral("seq")).toInteger(), e.value(QStringLiteral("twodid")).toInt(),
                     e.value(QStringLiteral("kind")).toString()};
      Queue([this, change] { FOnChange(change); });
    }
    after = last;
    if (events.isEmpty() && round.elapsed() < FOptions.MinRoundMs &&
        !Rest(FOptions.MinRoundMs - static_cast<int>(round.elapsed())))
      return;
  }
}
