#include "platform/core/UiThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler GPreviousHandler = nullptr;

// Qt's warnings for an object used from a thread it does not belong to.
bool IsCrossThreadWarning(const QString& AMessage) {
  return AMessage.contains(QLatin1String("from another thread")) ||
         AMessage.contains(QLatin1String("in a different thread")) ||
         AMessage.contains(QLatin1String("owned by a different thread"));
}

[[noreturn]] void Fail(const char* AWhat) {
  std::fprintf(stderr, "FATAL: %s called off the user-interface thread\n", AWhat);
  std::fflush(stderr);
  std::abort();
}

void CheckedHandler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage) {
  if (AType == QtWarningMsg && IsCrossThreadWarning(AMessage) && sketra::UiThreadChecksAreFatal()) {
    std::fprintf(stderr, "FATAL: Qt reports cross-thread use: %s\n", qPrintable(AMessage));
    std::fflush(stderr);
    std::abort();
  }
  if (GPreviousHandler != nullptr) GPreviousHandler(AType, AContext, AMessage);
}

}  // namespace

namespace sketra {

bool UiThreadChecksAreFatal() {
#if !defined(NDEBUG) || defined(SKETRA_THREAD_CHECKS)
  return true;
#else
  return false;
#endif
}

bool IsUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

void AssertUiThread(const char* AWhat) {
  if (IsUiThread()) return;
  if (UiThreadChecksAreFatal()) Fail(AWhat);
  static QMutex lock;
  static QSet<const char*> reported;
  QMutexLocker guard(&lock);
  if (reported.contains(AWhat)) return;
  reported.insert(AWhat);
  qCritical("%s called off the user-interface thread", AWhat);
}

void InstallUiThreadChecks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GPreviousHandler = qInstallMessageHandler(CheckedHandler);
}

}  // namespace sketra
