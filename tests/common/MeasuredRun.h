#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

// A program run as a process of its own, with the peak resident memory the kernel counted for it.
// A run that outlasts its guard is killed and reported as not finished.
struct TMeasuredRun {
  bool Finished = false;  // ended on its own within the guard, without a signal
  int ExitCode = -1;
  qint64 PeakKiB = 0;  // the process's peak resident memory
  QString Out;
  QString Err;
};

// AEnvironment: NAME=value entries put in place of (or beside) the test's own environment.
inline TMeasuredRun RunMeasured(const QString& AProgram, const QStringList& AArgs,
                                const QStringList& AEnvironment, int AGuardMs) {
  TMeasuredRun run;
  QTemporaryDir dir;
  const QByteArray outFile = dir.filePath(QStringLiteral("out")).toLocal8Bit();
  const QByteArray errFile = dir.filePath(QStringLiteral("err")).toLocal8Bit();

  std::vector<QByteArray> args{AProgram.toLocal8Bit()};
  for (const QString& a : AArgs) args.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<QByteArray> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const QByteArray entry(*e);
    const QByteArray name = entry.left(entry.indexOf('=') + 1);
    bool replaced = false;
    for (const QString& mine : AEnvironment) replaced = replaced || mine.toLocal8Bit().startsWith(name);
    if (!replaced) env.push_back(entry);
  }
  for (const QString& mine : AEnvironment) env.push_back(mine.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;

  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AGuardMs);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.PeakKiB = usage.ru_maxrss;
  run.Finished = WIFEXITED(status) && std::chrono::steady_clock::now() <= end;
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  QFile out(QString::fromLocal8Bit(outFile)), err(QString::fromLocal8Bit(errFile));
  if (out.open(QIODevice::ReadOnly)) run.Out = QString::fromUtf8(out.readAll());
  if (err.open(QIODevice::ReadOnly)) run.Err = QString::fromUtf8(err.readAll());
  return run;
}
