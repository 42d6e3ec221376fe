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

void TProjectLoadWorker::Stop() {
  FStop.store(true);
  if (FThread.joinable()) FThread.join();
  // Calls already queued by the run that ended find another run number and do nothing.
  FRun.fetch_add(1);
}
