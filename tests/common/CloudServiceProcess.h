#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>

// The reference cloud service as a child process: a temporary database with the demo seed, served on
// an ephemeral loopback port until the object goes.
class TCloudServiceProcess {
 public:
  explicit TCloudServiceProcess(const QString& AProgram) : FProgram(AProgram) {}
  ~TCloudServiceProcess() { Stop(); }

  // Seeds the demo and starts serving; false with the reason in AError.
  bool Start(QString* AError) {
    const QString db = FDir.filePath(QStringLiteral("db.sqlite"));
    QProcess seed;
    seed.start(FProgram, {QStringLiteral("seed-demo"), QStringLiteral("--db"), db, QStringLiteral("--store"),
                          Store(), QStringLiteral("--secrets"), Secrets()});
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0) {
      *AError = QStringLiteral("seed failed: ") + QString::fromUtf8(seed.readAllStandardError());
      return false;
    }
    return Serve(AError);
  }

  // Serves the database already there (again, after Stop or after the service died).
  bool Serve(QString* AError) {
    const QString db = FDir.filePath(QStringLiteral("db.sqlite"));
    const QString portFile = FDir.filePath(QStringLiteral("port"));
    QFile::remove(portFile);
    FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList serve = QStringList{QStringLiteral("serve"),
                                          QStringLiteral("--db"),
                                          db,
                                          QStringLiteral("--store"),
                                          Store(),
                                          QStringLiteral("--port"),
                                          QStringLiteral("0"),
                                          QStringLiteral("--port-file"),
                                          portFile} +
                              ServeArgs;
    FServer.start(FProgram, serve);
    for (int i = 0; i < 600 && !QFile::exists(portFile); ++i) QThread::msleep(50);
    QFile f(portFile);
    if (!f.open(QIODevice::ReadOnly)) {
      *AError = QStringLiteral("the service did not start");
      return false;
    }
    Port = f.readAll().toInt();
    BaseURL = QStringLiteral("http://127.0.0.1:%1").arg(Port);
    AliceToken = ReadText(QStringLiteral("alice.token"));
    BobToken = ReadText(QStringLiteral("bob.token"));
    return Port > 0 && !AliceToken.isEmpty();
  }

  void Stop() {
    if (FServer.state() != QProcess::NotRunning) {
      FServer.terminate();
      if (!FServer.waitForFinished(10000)) FServer.kill();
      FServer.waitForFinished(5000);
    }
  }

  // Runs an admin command against the same database; returns its standard output.
  QString Admin(QStringList AArgs) {
    AArgs.insert(1, QStringLiteral("--db"));
    AArgs.insert(2, FDir.filePath(QStringLiteral("db.sqlite")));
    QProcess p;
    p.start(FProgram, AArgs);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QString DbFile() const { return FDir.filePath(QStringLiteral("db.sqlite")); }
  QString Store() const { return FDir.filePath(QStringLiteral("store")); }
  QString Secrets() const { return FDir.filePath(QStringLiteral("secrets")); }
  QString Folder() const { return FDir.path(); }

  // Further options of "serve", set before Start.
  QStringList ServeArgs;
  int Port = 0;
  QString BaseURL;
  QString AliceToken;
  QString BobToken;
  static constexpr qint32 kAlice = 1;
  static constexpr qint32 kBob = 2;
  static constexpr qint32 kProject = 1;
  static constexpr qint32 kAliceSheet = 1;
  static constexpr qint32 kBobSheet = 2;

 private:
  QString ReadText(const QString& name) {
    QFile f(QDir(Secrets()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
  }

  QString FProgram;
  QTemporaryDir FDir;
  QProcess FServer;
};

// Runs the event loop until ADone or the time is up.
inline bool WaitUntil(const std::function<bool()>& ADone, int AMilliseconds = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
  while (!ADone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}
