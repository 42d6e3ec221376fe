#include "platform/audio/TAsyncMicVolume.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

TAsyncMicVolume::TAsyncMicVolume(QObject* AContext, const QByteArray& ASourceName, TOnOpened AOnOpened,
                                 TOnWritten AOnWritten)
    : FSource(ASourceName),
      FContext(AContext),
      FOnOpened(std::move(AOnOpened)),
      FOnWritten(std::move(AOnWritten)),
      FThread([this] { Run(); }) {}

TAsyncMicVolume::~TAsyncMicVolume() {
  *FAlive = false;
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FMixer.Interrupt();
  FWake.notify_all();
  FThread.join();
}

void TAsyncMicVolume::Write(int APercent) {
  const int seq = ++FAsked;
  {
    std::lock_guard lock(FLock);
    FPendingPercent = APercent;
    FPendingSeq = seq;
  }
  FWake.notify_one();
}

void TAsyncMicVolume::Answer(std::function<void()> AOnContext) {
  // Posted to the context's event queue; the destructor has joined this thread before the context
  // can go, and a late answer finds FAlive false.
  QMetaObject::invokeMethod(
      FContext,
      [alive = FAlive, call = std::move(AOnContext)] {
        if (*alive) call();
      },
      Qt::QueuedConnection);
}

void TAsyncMicVolume::Run() {
  const bool opened = FMixer.Open(FSource);
  const int percent = opened ? FMixer.ReadPercent() : -1;
  Answer([this, percent] {
    FAnswered = std::max(FAnswered, 1);
    if (FOnOpened) FOnOpened(percent);
  });
  // After a failure nothing more reaches the server; what is still asked is answered as failed.
  bool usable = percent >= 0;
  if (!usable) FMixer.Close();
  for (;;) {
    int value = 0;
    int seq = 0;
    {
      std::unique_lock lock(FLock);
      FWake.wait(lock, [this] { return FStop || FPendingPercent.has_value(); });
      if (FStop) break;
      value = *FPendingPercent;
      seq = FPendingSeq;
      FPendingPercent.reset();
    }
    const bool ok = usable && FMixer.WritePercent(value);
    if (!ok && usable) {
      usable = false;
      FMixer.Close();
    }
    Answer([this, ok, seq] {
      FAnswered = std::max(FAnswered, seq);
      if (FOnWritten) FOnWritten(ok);
    });
  }
  FMixer.Close();
}
