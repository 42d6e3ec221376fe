#include "editor/TProjectLoadWorker.h"

#include <QDebug>
#include <exception>
#include <utility>

TProjectLoadWorker::TProjectLoadWorker() : FContext(std::make_unique<QObject>()) {}

TProjectLoadWorker::~TProjectLoadWorker() {
  Stop();
}

void TProjectLoadWorker::Start(std::function<void()> AWork) {
  Stop();
  FStop.store(false);
  {
    std::lock_guard lock(FTurnLock);
    FAttached = 0;
  }
  FThread = std::thread([work = std::move(AWork)] {
    try {
      work();
    } catch (const std::exception& e) {
      qWarning() << "project load stopped:" << e.what();
    }
  });
}

void TProjectLoadWorker::Post(std::function<void()> AFunc) {
  const quint64 run = FRun.load();
  QMetaObject::invokeMethod(
      FContext.get(),
      [this, run, func = std::move(AFunc)] {
        if (run == FRun.load()) func();
      },
      Qt::QueuedConnection);
}

bool TProjectLoadWorker::WaitForAttached(int ACount) {
  std::unique_lock lock(FTurnLock);
  FTurnWake.wait(lock, [this, ACount] { return FAttached >= ACount || FStop.load(); });
  return !FStop.load();
}

void TProjectLoadWorker::CountAttached() {
  {
    std::lock_guard lock(FTurnLock);
    ++FAttached;
  }
  FTurnWake.notify_one();
}

void TProjectLoadWorker::Stop() {
  {
    // Under the lock, so that a worker about to wait sees it.
    std::lock_guard lock(FTurnLock);
    FStop.store(true);
  }
  FTurnWake.notify_all();
  if (FThread.joinable()) FThread.join();
  // Calls already queued by the run that ended find another run number and do nothing.
  FRun.fetch_add(1);
}
