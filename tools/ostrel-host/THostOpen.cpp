#include "tools/ostrel-host/THostOpen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/ipc/TUniqueFd.h"
#include "platform/session/THostSession.h"
#include "tools/ostrel-host/HostMessages.h"
#include "tools/ostrel-host/THostFeed.h"

namespace {

void Err(const QString& text) {
  std::fputs(("ostrel-host: " + text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

QString Option(const QStringList& args, const char* name) {
  const qsizetype i = args.indexOf(QString::fromLatin1(name));
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

// The session copy of a run: beside the signed-in session, named after it and the run's pid.
QString CopyPrefix(const QString& ASessionFile) {
  return QFileInfo(ASessionFile).fileName() + QStringLiteral(".open-");
}

// Copies left by runs that were killed: their process is gone, and so is their endpoint.
void RemoveStaleCopies(const QString& ASessionFile) {
  const QFileInfo main(ASessionFile);
  const QString prefix = CopyPrefix(ASessionFile);
  const QDir dir = main.dir();
  for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
    bool ok = false;
    const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
    if (!ok || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) QFile::remove(dir.filePath(name));
  }
}

// Fatal-to-the-run signals reach the event loop through a pipe, so the run can clean up.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int sig) {
  const char byte = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

class THostRun {
 public:
  THostRun(qint32 AProject, qint32 AType, QStringList ACommand, QString ALogFile)
      : FProject(AProject), FType(AType), FCommand(std::move(ACommand)), FLogFile(std::move(ALogFile)) {}

  ~THostRun() {
    FFeed.reset();
    // The session copy goes first: an editor that looks now finds no host rather than a dead one.
    if (!FCopy.isEmpty()) QFile::remove(FCopy);
    FBus.reset();
  }

  int Exec() {
    QString why;
    const std::optional<THostSession> session = THostSession::Load(FMainFile, &why);
    if (!session) {
      Err(QStringLiteral("nobody is signed in (%1)").arg(why));
      return 1;
    }
    FUserID = session->UserID;
    HostMessages::RegisterAll();

    TIpcResult opened;
    FBus = TMessageBus::Open(TRuntimeFolder::DefaultPath(), &opened);
    if (!FBus) {
      Err(QStringLiteral("the host's message endpoint cannot be opened: %1").arg(opened.Reason));
      return 1;
    }
    FBus->OnMessage = [this](const TIpcMessage& m) { Log(HostMessages::Describe(m)); };
    FBus->OnPeerRefused = [this](pid_t pid, uid_t uid) {
      Log(QStringLiteral("refused a connection of another user (pid %1, uid %2)").arg(pid).arg(uid));
    };

    if (!OpenLog()) return 1;
    RemoveStaleCopies(FMainFile);
    FCopy = QFileInfo(FMainFile).dir().filePath(CopyPrefix(FMainFile) + QString::number(::getpid()));
    if (!Mirror(*session)) return 1;

    if (!WatchSignals()) return 1;
    FMirrorTimer.setInterval(1000);
    QObject::connect(&FMirrorTimer, &QTimer::timeout, [this] { Mirror(THostSession::Load(FMainFile)); });
    FMirrorTimer.start();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SKETRA_SESSION_FILE"), FCopy);
    env.insert(QStringLiteral("SKETRA_PROJECT_ID"), QString::number(FProject));
    env.insert(QStringLiteral("SKETRA_PROJECT_TYPE"), QString::number(FType));
    FChild.setProcessEnvironment(env);
    FChild.setProcessChannelMode(QProcess::ForwardedChannels);
    FChild.setInputChannelMode(QProcess::ForwardedInputChannel);
    QObject::connect(&FChild, &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
      // A program killed by a signal ends the run as a shell reports it: 128 + the signal.
      const int result = status == QProcess::NormalExit ? code : 128 + code;
      Log(status == QProcess::NormalExit
              ? QStringLiteral("%1 ended with exit code %2").arg(FCommand[0], QString::number(code))
              : QStringLiteral("%1 was ended by signal %2").arg(FCommand[0], QString::number(code)));
      QCoreApplication::exit(result);
    });
    QObject::connect(&FChild, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
      if (e != QProcess::FailedToStart) return;
      Log(QStringLiteral("%1 cannot be started: %2").arg(FCommand[0], FChild.errorString()));
      QCoreApplication::exit(1);
    });
    FChild.start(FCommand[0], FCommand.mid(1));
    Log(QStringLiteral("started %1 for project %2 (user %3); host endpoint %4")
            .arg(FCommand.join(QLatin1Char(' ')), QString::number(FProject), QString::number(FUserID),
                 QString::number(FBus->Handle())));
    // Other users' saved work reaches the program while it runs.
    FFeed = std::make_unique<THostFeed>(
        FProject, [this](const THostFeed::TChange& AChange) { Forward(AChange); },
        [this](const QString& AText) { Log(AText); });
    if (FPublished) FFeed->SetSession(FPublished->Server, FPublished->UserID, FPublished->Token);
    return QCoreApplication::exec();
  }

 private:
  bool OpenLog() {
    const QByteArray native = QFile::encodeName(FLogFile);
    FLog.Reset(::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!FLog) {
      Err(QStringLiteral("the log %1 cannot be written: %2")
              .arg(FLogFile, QString::fromLocal8Bit(std::strerror(errno))));
      return false;
    }
    return true;
  }

  // One line to standard output and to the log; a line is written whole, so runs that share a log
  // never mix their lines.
  void Log(const QString& AText) {
    const QByteArray line = QStringLiteral("%1 ostrel-host[%2] project %3: %4\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                                .arg(::getpid())
                                .arg(FProject)
                                .arg(AText)
                                .toUtf8();
    std::fputs(("ostrel-host: " + AText + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    if (FLog) [[maybe_unused]]
      const ssize_t n = ::write(FLog.Get(), line.constData(), static_cast<size_t>(line.size()));
  }

  // Keeps the run's session in step with the signed-in one: same user, same token (a new login
  // renews it), this run's endpoint. Signed out or another user: the copy goes, and the editor ends.
  bool Mirror(const std::optional<THostSession>& AMain) {
    if (!AMain || AMain->UserID != FUserID) {
      if (QFile::exists(FCopy)) {
        QFile::remove(FCopy);
        Log(QStringLiteral("the user signed out; the program's session is withdrawn"));
      }
      return true;
    }
    THostSession copy = *AMain;
    copy.MsgEndpoint = FBus->Handle();
    if (FPublished && copy.Server == FPublished->Server && copy.NickName == FPublished->NickName &&
        copy.Token == FPublished->Token && QFile::exists(FCopy))
      return true;
    QString error;
    if (!copy.Save(FCopy, &error)) {
      Log(QStringLiteral("the session cannot be published: %1").arg(error));
      return false;
    }
    FPublished = copy;
    if (FFeed) FFeed->SetSession(copy.Server, copy.UserID, copy.Token);
    return true;
  }

  // A change of the project's feed as the host message the program knows, posted to the program's
  // own endpoints only (other editors of the user follow their own projects).
  void Forward(const THostFeed::TChange& AChange) {
    const char* name = nullptr;
    if (AChange.Kind == QLatin1String("created"))
      name = HostMessages::kAddProjectPaper;
    else if (AChange.Kind == QLatin1String("deleted"))
      name = HostMessages::kDeleteProject;
    else if (AChange.Kind == QLatin1String("changed") || AChange.Kind == QLatin1String("renamed"))
      name = HostMessages::kUpdateProjectPaper;
    // Sheet 0 would mean the whole project: a feed's change always names its sheet.
    if (name == nullptr || AChange.SheetID <= 0) {
      Log(QStringLiteral("change %1 (%2 of sheet %3) is not forwarded")
              .arg(AChange.Seq)
              .arg(AChange.Kind)
              .arg(AChange.SheetID));
      return;
    }
    TIpcMessage m;
    m.Msg = TRegisteredMessages::IdOf(QString::fromLatin1(name));
    m.WParam = static_cast<quint64>(FProject);
    m.LParam = AChange.SheetID;
    const qint64 pid = FChild.processId();
    int sent = 0;
    QStringList failed;
    const QDir folder(FBus->Folder());
    for (const QString& file : folder.entryList(QDir::System | QDir::Files | QDir::Hidden)) {
      const std::optional<qint64> handle = TMessagePoster::HandleOfSocketName(file);
      if (!handle || pid <= 0 || (*handle >> 16) != pid) continue;
      const TIpcResult r = FBus->Post(*handle, m);
      if (r.Ok)
        ++sent;
      else
        failed << r.Reason;
    }
    const QString what =
        QStringLiteral("sheet %1 %2 (change %3): ").arg(AChange.SheetID).arg(AChange.Kind).arg(AChange.Seq) +
        HostMessages::Describe(m);
    if (sent > 0)
      Log(QStringLiteral("forwarded ") + what);
    else
      Log(QStringLiteral("not forwarded (%1) ")
              .arg(failed.isEmpty() ? QStringLiteral("the program has no endpoint")
                                    : failed.join(QStringLiteral("; "))) +
          what);
  }

  bool WatchSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
      Err(QStringLiteral("socketpair failed"));
      return false;
    }
    FSignalNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FSignalNotifier.get(), &QSocketNotifier::activated, [this] {
      char sig = 0;
      if (::read(gSignalPipe[0], &sig, 1) != 1) return;
      Log(QStringLiteral("ended by signal %1; %2 keeps running until it sees the host gone")
              .arg(static_cast<int>(sig))
              .arg(FCommand[0]));
      // The program is left running (its watch sees the host gone), so the run ends here, without
      // the process object's destructor, which would kill it.
      if (!FCopy.isEmpty()) QFile::remove(FCopy);
      FBus.reset();
      std::fflush(stdout);
      ::_exit(128 + sig);
    });
    struct sigaction act {};
    act.sa_handler = OnSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &act, nullptr);
    return true;
  }

  const qint32 FProject;
  const qint32 FType;
  const QStringList FCommand;
  const QString FLogFile;
  const QString FMainFile = THostSession::FileName();
  qint32 FUserID = 0;
  QString FCopy;
  std::optional<THostSession> FPublished;
  std::unique_ptr<TMessageBus> FBus;
  std::unique_ptr<THostFeed> FFeed;
  TUniqueFd FLog;
  QTimer FMirrorTimer;
  std::unique_ptr<QSocketNotifier> FSignalNotifier;
  QProcess FChild;
};

}  // namespace

int RunHostOpen(const QStringList& AArgs) {
  const qsizetype dash = AArgs.indexOf(QStringLiteral("--"));
  const QStringList options = dash >= 0 ? AArgs.mid(0, dash) : AArgs;
  bool ok = false;
  const int project = Option(options, "--project").toInt(&ok);
  if (!ok || project <= 0) {
    Err(QStringLiteral("open needs --project ID (a number above 0)"));
    return 64;
  }
  int type = 0;
  if (options.contains(QStringLiteral("--type"))) {
    type = Option(options, "--type").toInt(&ok);
    if (!ok) {
      Err(QStringLiteral("--type needs a number"));
      return 64;
    }
  }
  const QStringList command = dash >= 0 ? AArgs.mid(dash + 1) : QStringList();
  if (command.isEmpty()) {
    Err(QStringLiteral("open needs the program to start after \"--\""));
    return 64;
  }
  QString log = Option(options, "--log");
  if (log.isEmpty()) log = QFileInfo(THostSession::FileName()).dir().filePath(QStringLiteral("host.log"));
  THostRun run(project, type, command, log);
  return run.Exec();
}
