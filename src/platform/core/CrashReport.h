#pragma once

#include <QString>

// A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes a short report into AFolder: the
// program, its pid, the signal, the time and a backtrace. The process then dies of the same signal,
// so whoever started it still sees how it ended. AFolder is made when missing; when it cannot be made
// the handler is not installed and a warning is logged. Call it once, early in main().
void InstallCrashHandler(const QString& AFolder);

// The report file this process would write, empty before InstallCrashHandler succeeded.
QString CrashReportFileName();
