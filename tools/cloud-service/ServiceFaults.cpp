#include "tools/cloud-service/ServiceFaults.h"

#ifdef SKETRA_SERVICE_FAULTS

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <stdexcept>

// SKETRA_SERVICE_FAULT is "STEP:KIND": at the first pass through STEP the service is killed (kill),
// or the step fails as a full disk (full) or a failing disk (ioerror) makes SQLite fail. Each fires
// once per run.
void ServiceFault(const char* AStep) {
  static const QByteArray wanted = qgetenv("SKETRA_SERVICE_FAULT");
  static bool fired = false;
  const qsizetype colon = wanted.lastIndexOf(':');
  if (fired || colon <= 0 || wanted.left(colon) != AStep) return;
  fired = true;
  const QByteArray kind = wanted.mid(colon + 1);
  std::fprintf(stderr, "cloud-service: injected fault %s at %s\n", kind.constData(), AStep);
  if (kind == "kill") {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
  if (kind == "full") throw std::runtime_error("SQL failed: database or disk is full");
  throw std::runtime_error("SQL failed: disk I/O error");
}

long long ServiceClockOffset() {
  static const long long offset = qEnvironmentVariableIntValue("SKETRA_SERVICE_CLOCK_OFFSET");
  return offset;
}

#endif
