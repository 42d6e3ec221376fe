#include "platform/core/CrashReport.h"
#include "platform/core/PrivateFiles.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared before a crash: it may only make async-signal-safe calls,
// so no allocation, no Qt, no stdio in there.
char gReportPath[4096];
char gProgram[256];
char gPid[24];
QString gReportName;
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char gAltStack[64 * 1024];
volatile sig_atomic_t gHandling = 0;

void Put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Decimal text of a non-negative number into buf (at least 21 bytes).
const char* Decimal(unsigned long long value, char* buf, int width = 0) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) tmp[n++] = '0';
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  buf[n] = '\0';
  return buf;
}

// "0x" and lower-case hex digits into buf (at least 19 bytes).
const char* Hex(unsigned long long value, char* buf) {
  char tmp[17];
  int n = 0;
  do {
    tmp[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  buf[0] = '0';
  buf[1] = 'x';
  for (int i = 0; i < n; ++i) buf[2 + i] = tmp[n - 1 - i];
  buf[2 + n] = '\0';
  return buf;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (segmentation fault)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGFPE:
      return "SIGFPE (arithmetic error)";
    case SIGABRT:
      return "SIGABRT (aborted)";
    default:
      return "unknown";
  }
}

// UTC date and time from Unix seconds by arithmetic alone (gmtime is not async-signal-safe).
void PutUtcTime(int fd, long long secs) {
  long long days = secs / 86400;
  long long rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[24];
  Put(fd, Decimal(static_cast<unsigned long long>(y), buf, 4));
  Put(fd, "-");
  Put(fd, Decimal(static_cast<unsigned long long>(m), buf, 2));
  Put(fd, "-");
  Put(fd, Decimal(static_cast<unsigned long long>(d), buf, 2));
  Put(fd, " ");
  Put(fd, Decimal(static_cast<unsigned long long>(rem / 3600), buf, 2));
  Put(fd, ":");
  Put(fd, Decimal(static_cast<unsigned long long>(rem / 60 % 60), buf, 2));
  Put(fd, ":");
  Put(fd, Decimal(static_cast<unsigned long long>(rem % 60), buf, 2));
  Put(fd, " UTC (");
  Put(fd, Decimal(static_cast<unsigned long long>(secs), buf));
  Put(fd, ")");
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // A second fault while reporting (or in another thread at the same time) just dies.
  if (gHandling == 0) {
    gHandling = 1;
    const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      char buf[24];
      Put(fd, "program: ");
      Put(fd, gProgram);
      Put(fd, "\npid: ");
      Put(fd, gPid);
      Put(fd, "\nsignal: ");
      Put(fd, Decimal(static_cast<unsigned long long>(sig), buf));
      Put(fd, " ");
      Put(fd, SignalName(sig));
      if (info != nullptr && (sig == SIGSEGV || sig == SIGBUS)) {
        Put(fd, "\nfault address: ");
        Put(fd, Hex(reinterpret_cast<unsigned long long>(info->si_addr), buf));
      }
      timespec now{};
      Put(fd, "\ntime: ");
      if (::clock_gettime(CLOCK_REALTIME, &now) == 0) PutUtcTime(fd, now.tv_sec);
      Put(fd, "\nbacktrace:\n");
      void* frames[kMaxFrames];
      const int n = ::backtrace(frames, kMaxFrames);
      ::backtrace_symbols_fd(frames, n, fd);
      ::fsync(fd);
      ::close(fd);
    }
  }
  // Die of the same signal: the default action, delivered as soon as it is unblocked.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::raise(sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // A fault's signal comes back when the instruction runs again; others were delivered above.
}

void CopyInto(char* dest, size_t size, const QByteArray& text) {
  const size_t n = qMin(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(dest, text.constData(), n);
  dest[n] = '\0';
}

}  // namespace

void InstallCrashHandler(const QString& AFolder) {
  if (AFolder.isEmpty() || !sketra::privatefiles::MakePrivatePath(AFolder)) {
    qWarning().noquote() << QStringLiteral(
                                "crash reports: the folder \"%1\" cannot be made; none will be written")
                                .arg(AFolder);
    return;
  }
  const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
  const qint64 pid = ::getpid();
  const QString name = QDir(AFolder).absoluteFilePath(
      QStringLiteral("crash-%1-%2-%3.txt")
          .arg(program.isEmpty() ? QStringLiteral("program") : program,
               QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")),
               QString::number(pid)));
  const QByteArray native = QFile::encodeName(name);
  if (native.size() >= static_cast<qsizetype>(sizeof gReportPath)) {
    qWarning().noquote() << QStringLiteral("crash reports: the path \"%1\" is too long").arg(name);
    return;
  }
  CopyInto(gReportPath, sizeof gReportPath, native);
  CopyInto(gProgram, sizeof gProgram, program.toUtf8());
  CopyInto(gPid, sizeof gPid, QByteArray::number(pid));
  gReportName = name;

  // The first backtrace() loads the unwinder, which allocates: done here, not in a crash.
  void* warm[2];
  ::backtrace(warm, 2);

  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  ::sigaltstack(&alt, nullptr);

  struct sigaction act {};
  act.sa_sigaction = OnFatalSignal;
  act.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&act.sa_mask);
  for (const int sig : kSignals) sigaddset(&act.sa_mask, sig);
  for (const int sig : kSignals) ::sigaction(sig, &act, nullptr);
}

QString CrashReportFileName() {
  return gReportName;
}
