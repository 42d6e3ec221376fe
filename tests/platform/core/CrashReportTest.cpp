#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct TRun {
  bool Signalled = false;
  int Signal = 0;
  int ExitCode = -1;
  QString ReportName;  // what the helper said its report file is
};

// Runs the helper and waits for it; the exit status is read directly, since it is the point.
TRun RunHelper(const QString& folder, const char* mode) {
  TRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const QByteArray folderArg = QFile::encodeName(folder);
  std::string helper = CRASH_TEST_HELPER;
  std::vector<char*> argv{helper.data(), const_cast<char*>(folderArg.constData()), const_cast<char*>(mode),
                          nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return run;
  }
  QByteArray out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.Signalled = WIFSIGNALED(status);
  run.Signal = run.Signalled ? WTERMSIG(status) : 0;
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.ReportName = QString::fromLocal8Bit(out).trimmed();
  return run;
}

TEST(CrashReportTest, AFatalSignalLeavesAReportAndTheSameSignal) {
  struct TCase {
    const char* Mode;
    int Signal;
    const char* Name;
  };
  const TCase cases[] = {
      {"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"},
      {"bus", SIGBUS, "SIGBUS"},    {"ill", SIGILL, "SIGILL"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    QTemporaryDir dir;
    // A folder that does not exist yet: the handler makes it.
    const QString folder = dir.filePath(QStringLiteral("Crash/reports"));
    const TRun run = RunHelper(folder, c.Mode);
    ASSERT_TRUE(run.Signalled) << "exit code " << run.ExitCode;
    EXPECT_EQ(run.Signal, c.Signal);
    ASSERT_FALSE(run.ReportName.isEmpty());
    EXPECT_TRUE(run.ReportName.startsWith(folder + QLatin1Char('/'))) << run.ReportName.toStdString();
    QFile report(run.ReportName);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << run.ReportName.toStdString();
    EXPECT_EQ(report.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("program: crash_test_helper\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("signal: %1 %2").arg(c.Signal).arg(QLatin1String(c.Name))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\npid: "))) << text.toStdString();
    if (c.Signal == SIGSEGV) {
      EXPECT_TRUE(text.contains(QStringLiteral("fault address: 0x10\n"))) << text.toStdString();
    }
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("\ntime: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC"))))
        << text.toStdString();
    // backtrace_symbols_fd names the executable on every frame of it.
    const qsizetype trace = text.indexOf(QStringLiteral("backtrace:\n"));
    ASSERT_GE(trace, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(trace).contains(QStringLiteral("crash_test_helper("))) << text.toStdString();
    EXPECT_GE(text.mid(trace).count(QLatin1Char('\n')), 3) << text.toStdString();
  }
}

TEST(CrashReportTest, AStackOverflowIsReportedToo) {
  QTemporaryDir dir;
  const TRun run = RunHelper(dir.path(), "overflow");
  ASSERT_TRUE(run.Signalled) << "exit code " << run.ExitCode;
  EXPECT_EQ(run.Signal, SIGSEGV);
  QFile report(run.ReportName);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(report.readAll().contains("signal: 11 SIGSEGV"));
}

TEST(CrashReportTest, ANormalExitWritesNothing) {
  QTemporaryDir dir;
  const TRun run = RunHelper(dir.path(), "none");
  EXPECT_FALSE(run.Signalled);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
