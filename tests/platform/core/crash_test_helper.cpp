// A program that installs the crash handler and then dies the way it is told, for the crash report
// tests: they need a real process to crash.
#include <signal.h>
#include <sys/resource.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/CrashReport.h"

namespace {

// Kept out of the optimiser's sight so the fault really happens.
volatile int* volatile gBadAddress = nullptr;

[[gnu::noinline]] void WriteThroughBadPointer() {
  // Not null (the undefined-behaviour checker would stop a null write before it faults).
  gBadAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(std::strtoul("16", nullptr, 10)));
  *gBadAddress = 1;
}

// Ends only in the stack overflow it is there for; the depth limit keeps the compiler content.
[[gnu::noinline]] int Recurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  if (depth == 1 << 30) return pad[0];
  return Recurse(depth + 1) + pad[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_test_helper FOLDER segv|abort|fpe|bus|ill|overflow|none\n");
    return 2;
  }
  // No core files from the tests.
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);

  InstallCrashHandler(QString::fromLocal8Bit(argv[1]));
  std::printf("%s\n", CrashReportFileName().toLocal8Bit().constData());
  std::fflush(stdout);

  const char* mode = argv[2];
  if (std::strcmp(mode, "segv") == 0) WriteThroughBadPointer();
  if (std::strcmp(mode, "abort") == 0) std::abort();
  if (std::strcmp(mode, "fpe") == 0) ::raise(SIGFPE);
  if (std::strcmp(mode, "bus") == 0) ::raise(SIGBUS);
  if (std::strcmp(mode, "ill") == 0) ::raise(SIGILL);
  if (std::strcmp(mode, "overflow") == 0) return Recurse(0);
  return 0;
}
