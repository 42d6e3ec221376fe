#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// Runs the real command-line tool (SKETRA_CLI_PATH) as a user would.
struct TRun {
  bool finished = false;  // ended on its own, without crashing or hanging
  int exitCode = -1;      // -1 unless finished
  QString out;
  QString err;
};

// stdinBytes, when given, is written to the tool's standard input, which is then closed.
inline TRun RunCli(const QStringList& args, const std::optional<QByteArray>& stdinBytes = std::nullopt) {
  QProcess p;
  p.setProgram(QStringLiteral(SKETRA_CLI_PATH));
  p.setArguments(args);
  p.start();
  TRun r;
  if (!p.waitForStarted(30000)) return r;
  if (stdinBytes) p.write(*stdinBytes);
  p.closeWriteChannel();
  r.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
  r.exitCode = r.finished ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}
