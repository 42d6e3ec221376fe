#pragma once

#include <QCursor>
#include <QGuiApplication>

// The wait cursor over the whole program while a request that the window waits for runs on the
// user-interface thread (rename, delete): the window does not answer until the request ends, at most
// the cloud client's deadline for a record.
class TBusyCursor {
 public:
  TBusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

  // AWork's result, with the wait cursor shown while it runs.
  template <class TWork>
  static auto While(TWork&& AWork) {
    const TBusyCursor busy;
    return AWork();
  }
};
