#pragma once

#include <QString>

#include "platform/ipc/TIpcResult.h"
#include "platform/ipc/TUniqueFd.h"

// The lock that lets one editor run per (user, project): an exclusive flock on a file of the runtime
// folder, held while this object lives. The kernel drops it when the process dies, however it
// dies, so a crashed editor never blocks the next start. A second holder fails at once, in another
// process as well as in this one (each acquisition opens the file anew).
class TInstanceLock {
 public:
  enum class TState { Failed, Acquired, HeldElsewhere };

  // "TOstrel#sketra-<user>-<project>", the ids as plain decimal numbers (a minus sign for
  // negatives); nothing else, so the name can never hold a '/'.
  static QString FileName(qint32 AUserID, qint32 AProjectID);

  // Makes the runtime folder private (see TRuntimeFolder::Ensure), then tries the lock once.
  static TInstanceLock Acquire(const QString& AFolder, qint32 AUserID, qint32 AProjectID);

  TInstanceLock() = default;
  TInstanceLock(TInstanceLock&&) noexcept = default;
  TInstanceLock& operator=(TInstanceLock&&) noexcept = default;
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  TState State() const { return FState; }
  bool Held() const { return FState == TState::Acquired; }
  // Why it failed or who holds it; empty when acquired.
  const TIpcResult& Result() const { return FResult; }

 private:
  TState FState = TState::Failed;
  TIpcResult FResult;
  // The open file is the lock; closing it (here or by the kernel at exit) releases it. The file
  // itself stays: removing it would let a later starter lock a new file beside a holder of the old.
  TUniqueFd FFd;
};
