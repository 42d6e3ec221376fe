#pragma once

#include <QString>

// Outcome of a bus or lock operation: success, or failure with a reason fit for the log.
struct TIpcResult {
  bool Ok = false;
  int Errno = 0;  // the system error behind a failure, 0 when there was none
  QString Reason;

  explicit operator bool() const { return Ok; }

  static TIpcResult Success() { return TIpcResult{true, 0, QString()}; }
  static TIpcResult Failure(const QString& AReason, int AErrno = 0) {
    return TIpcResult{false, AErrno, AReason};
  }
};
