#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "platform/session/THostSession.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/tools/RawHttp.h"

namespace {

const QString kToken = QStringLiteral("tok-secret-123");

// `ostrel-host open` running the stand-in editor; everything both print arrives on one stream.
class THostRunProcess {
 public:
  THostRunProcess(const QProcessEnvironment& AEnv, const QStringList& AOpenArgs) {
    FProcess.setProcessEnvironment(AEnv);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.start(QStringLiteral(OSTREL_HOST_PATH),
                   QStringList{QStringLiteral("open")} + AOpenArgs +
                       QStringList{QStringLiteral("--"), QStringLiteral(HOST_TEST_EDITOR_PATH)});
  }
  ~THostRunProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.write("quit\n");
      if (!FProcess.waitForFinished(10000)) FProcess.kill();
      FProcess.waitForFinished(10000);
    }
  }

  // Waits for a printed line holding APart and returns it; empty when none came.
  QString WaitFor(const QString& APart, int AFrom = 0) {
    QDeadlineTimer deadline(30000);
    for (;;) {
      for (qsizetype i = AFrom; i < Lines().size(); ++i)
        if (Lines()[i].contains(APart)) return Lines()[i];
      if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning) return QString();
      FProcess.waitForReadyRead(100);
    }
  }
  const QStringList& Lines() {
    FPending += FProcess.readAll();
    qsizetype nl;
    while ((nl = FPending.indexOf('\n')) >= 0) {
      FLines << QString::fromUtf8(FPending.left(nl));
      FPending.remove(0, nl + 1);
    }
    return FLines;
  }
  void Tell(const char* ALine) { FProcess.write(QByteArray(ALine) + '\n'); }
  // The exit code, once it ended; -1 when it did not within the wait.
  int Finish() {
    if (!FProcess.waitForFinished(30000)) return -1;
    Lines();
    return FProcess.exitCode();
  }
  qint64 Pid() const { return FProcess.processId(); }
  int EditorState() {
    const int from = static_cast<int>(Lines().size());
    Tell("state");
    return WaitFor(QStringLiteral("editor: state "), from).section(QLatin1Char(' '), -1).toInt();
  }
  // The number after APrefix in the line that holds it.
  qint64 NumberAfter(const QString& APrefix) {
    return WaitFor(APrefix).section(APrefix, 1).section(QLatin1Char(' '), 0, 0).toLongLong();
  }

 private:
  QProcess FProcess;
  QByteArray FPending;
  QStringList FLines;
};

class HostOpenSend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("APPDATA"), dir_.path());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    env_.insert(QStringLiteral("SKETRA_SESSION_FILE"), SessionFile());
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("run"))));
    SignIn();
  }

  QString SessionFile() const { return dir_.filePath(QStringLiteral("host/session")); }
  QString LogFile() const { return dir_.filePath(QStringLiteral("host/host.log")); }

  // What `ostrel-host login` publishes, without a cloud service.
  void SignIn(const QString& token = kToken) {
    THostSession s;
    s.Server = QStringLiteral("http://127.0.0.1:1");
    s.UserID = 7;
    s.NickName = QStringLiteral("张工");
    s.Token = token;
    QString error;
    ASSERT_TRUE(s.Save(SessionFile(), &error)) << error.toStdString();
  }

  struct TSent {
    int Code = -1;
    QString Out;
  };
  TSent Send(const QStringList& AArgs) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(OSTREL_HOST_PATH), QStringList{QStringLiteral("send")} + AArgs);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
  }

  std::unique_ptr<THostRunProcess> Open(int project) {
    auto run = std::make_unique<THostRunProcess>(
        env_, QStringList{QStringLiteral("--project"), QString::number(project)});
    EXPECT_FALSE(run->WaitFor(QStringLiteral("editor: listening")).isEmpty());
    return run;
  }

  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

TEST_F(HostOpenSend, TheEditorReachesItsHostWhoseLogNamesEveryMessage) {
  auto run = Open(5);
  const QString ready = run->WaitFor(QStringLiteral("editor: ready"));
  EXPECT_TRUE(ready.startsWith(QStringLiteral("editor: ready user 7 project 5 type 0 host ")))
      << ready.toStdString();
  const qint64 host = run->NumberAfter(QStringLiteral("editor: ready user 7 project 5 type 0 host "));
  EXPECT_GT(host, 0);
  EXPECT_FALSE(run->WaitFor(QStringLiteral("host endpoint %1").arg(host)).isEmpty());
  EXPECT_EQ(run->EditorState(), 1);

  run->Tell("report");
  for (const QString& expected : {QStringLiteral("5069 (report button) wParam 4 lParam 0"),
                                  QStringLiteral("5070 (to the cloud group) group 9 project 5"),
                                  QStringLiteral("TOstrel#ActiveMessage reply: editor window 777")})
    EXPECT_FALSE(run->WaitFor(QStringLiteral("ostrel-host: ") + expected).isEmpty())
        << expected.toStdString();

  // A close for another user is left alone; the one for this user ends the editor and the run.
  EXPECT_EQ(Send({QStringLiteral("close"), QStringLiteral("--wparam"), QStringLiteral("8")}).Code, 0);
  EXPECT_FALSE(run->WaitFor(QStringLiteral("editor: got TOstrel#CloseMessage 8 0")).isEmpty());
  const TSent close = Send({QStringLiteral("close")});
  EXPECT_EQ(close.Code, 0) << close.Out.toStdString();
  EXPECT_TRUE(
      close.Out.contains(QStringLiteral("sent TOstrel#CloseMessage wParam 7 lParam 0 to 2 endpoint(s)")))
      << close.Out.toStdString();
  EXPECT_EQ(run->Finish(), 7);
  EXPECT_FALSE(run->WaitFor(QStringLiteral("ended with exit code 7")).isEmpty());

  QFile log(LogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(LogFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const QString text = QString::fromUtf8(log.readAll());
  for (const QString& expected :
       {QStringLiteral("] project 5: 5069 (report button) wParam 4 lParam 0\n"),
        QStringLiteral("] project 5: 5070 (to the cloud group) group 9 project 5\n"),
        QStringLiteral("] project 5: TOstrel#ActiveMessage reply: editor window 777\n"),
        QStringLiteral("] project 5: TOstrel#CloseMessage wParam 7 lParam 0\n"),
        QStringLiteral("ended with exit code 7\n")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains(kToken));
  for (const QString& line : run->Lines()) EXPECT_FALSE(line.contains(kToken));
  // The run's session went with it; the signed-in one stays.
  EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("host"))).entryList({QStringLiteral("session*")}, QDir::Files),
            QStringList{QStringLiteral("session")});
}

TEST_F(HostOpenSend, EachCommandCarriesItsParameters) {
  auto run = Open(5);
  struct TCase {
    QStringList Args;
    QString Received;
  };
  const auto args = [](const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); };
  const TCase cases[] = {
      {args("activate --project 5"), QStringLiteral("TOstrel#ActiveMessage 7 5")},
      {args("activate --project 6"), QStringLiteral("TOstrel#ActiveMessage 7 6")},
      {args("activate --project 5 --lparam -1"), QStringLiteral("TOstrel#ActiveMessage 7 -1")},
      {args("login"), QStringLiteral("TOstrel#LoginMessage 0 0")},
      {args("delete-project --project 6"), QStringLiteral("TOstrel#DeleteProjectMessage 6 0")},
      {args("delete-project --project 5 --sheet 3"), QStringLiteral("TOstrel#DeleteProjectMessage 5 3")},
      {args("add-sheet --project 5 --sheet 3"), QStringLiteral("TOstrel#AddProjectPaperMessage 5 3")},
      {args("update-sheet --project 5 --sheet 4"), QStringLiteral("TOstrel#UpdateProjectPaperMessage 5 4")},
      {args("close --wparam 9"), QStringLiteral("TOstrel#CloseMessage 9 0")},
  };
  for (const TCase& c : cases) {
    const int from = static_cast<int>(run->Lines().size());
    const TSent sent = Send(c.Args);
    EXPECT_EQ(sent.Code, 0) << sent.Out.toStdString();
    EXPECT_FALSE(run->WaitFor(QStringLiteral("editor: got ") + c.Received, from).isEmpty())
        << c.Args.join(' ').toStdString();
  }
  // Refused before anything is sent.
  for (const char* bad : {"", "bogus", "activate", "add-sheet --project 5", "update-sheet --sheet 2",
                          "delete-project --project x", "close --wparam"}) {
    const TSent sent = Send(QString::fromLatin1(bad).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    EXPECT_EQ(sent.Code, 64) << bad;
  }
  // Only the delete for its own project with no sheet ended the editor: it is still there.
  EXPECT_EQ(run->EditorState(), 1);
  EXPECT_EQ(Send(args("delete-project --project 5")).Code, 0);
  EXPECT_EQ(run->Finish(), 8);
}

TEST_F(HostOpenSend, TwoRunsKeepTheirOwnHostAndSeeItGo) {
  auto a = Open(5);
  auto b = Open(6);
  const qint64 hostA = a->NumberAfter(QStringLiteral("type 0 host "));
  const qint64 hostB = b->NumberAfter(QStringLiteral("type 0 host "));
  EXPECT_GT(hostA, 0);
  EXPECT_GT(hostB, 0);
  EXPECT_NE(hostA, hostB);
  // The first run ends; the second editor still reaches its host.
  EXPECT_EQ(Send({QStringLiteral("delete-project"), QStringLiteral("--project"), QStringLiteral("5")}).Code,
            0);
  EXPECT_EQ(a->Finish(), 8);
  EXPECT_EQ(b->EditorState(), 1);
  b->Tell("report");
  EXPECT_FALSE(
      b->WaitFor(QStringLiteral("ostrel-host: TOstrel#ActiveMessage reply: editor window 777")).isEmpty());
  // A host killed outright leaves its session behind; its silent endpoint tells the editor.
  ASSERT_EQ(::kill(static_cast<pid_t>(b->Pid()), SIGKILL), 0);
  QDeadlineTimer deadline(30000);
  int state = 1;
  while (state != 0 && !deadline.hasExpired()) {
    state = b->EditorState();
    if (state != 0) QThread::msleep(100);
  }
  EXPECT_EQ(state, 0);
}

TEST_F(HostOpenSend, SigningOutOrEndingTheHostReachesTheEditor) {
  auto run = Open(5);
  EXPECT_EQ(run->EditorState(), 1);
  // A new login (new token) reaches the run's session; signing out withdraws it.
  SignIn(QStringLiteral("tok-renewed"));
  const QDir host(dir_.filePath(QStringLiteral("host")));
  const QStringList copies = host.entryList({QStringLiteral("session.open-*")}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  QDeadlineTimer renewal(30000);
  bool renewed = false;
  while (!renewed && !renewal.hasExpired()) {
    QFile copy(host.filePath(copies[0]));
    renewed = copy.open(QIODevice::ReadOnly) && copy.readAll().contains("token=tok-renewed\n");
    if (!renewed) QThread::msleep(100);
  }
  EXPECT_TRUE(renewed);
  QFile::remove(SessionFile());
  QDeadlineTimer deadline(30000);
  int state = 1;
  while (state != 0 && !deadline.hasExpired()) {
    state = run->EditorState();
    if (state != 0) QThread::msleep(100);
  }
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(run->WaitFor(QStringLiteral("the user signed out")).isEmpty());

  // Ended by a signal, the host cleans up and leaves the editor to notice.
  SignIn();
  auto second = Open(6);
  EXPECT_EQ(second->EditorState(), 1);
  ASSERT_EQ(::kill(static_cast<pid_t>(second->Pid()), SIGTERM), 0);
  EXPECT_EQ(second->Finish(), 128 + SIGTERM);
  EXPECT_FALSE(second->WaitFor(QStringLiteral("ended by signal 15")).isEmpty());
  EXPECT_FALSE(QDir(dir_.filePath(QStringLiteral("host")))
                   .entryList({QStringLiteral("session.open-*")}, QDir::Files)
                   .filter(QString::number(second->Pid()))
                   .size());
}

TEST_F(HostOpenSend, OpenNeedsASessionAProjectAndAProgram) {
  QFile::remove(SessionFile());
  QProcess p;
  p.setProcessEnvironment(env_);
  const struct {
    QStringList Args;
    int Code;
  } cases[] = {
      {{QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("5"), QStringLiteral("--"),
        QStringLiteral("/bin/true")},
       1},
      {{QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("0"), QStringLiteral("--"),
        QStringLiteral("/bin/true")},
       64},
      {{QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("5")}, 64},
  };
  for (const auto& c : cases) {
    p.start(QStringLiteral(OSTREL_HOST_PATH), c.Args);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), c.Code) << c.Args.join(' ').toStdString();
  }
  SignIn();
  p.start(QStringLiteral(OSTREL_HOST_PATH),
          {QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("5"), QStringLiteral("--"),
           dir_.filePath(QStringLiteral("no-such-program"))});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(p.readAll()).contains(QStringLiteral("cannot be started")));
}

// Processor time (user and system) the process has used so far, in milliseconds.
qint64 CpuMs(qint64 APid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(APid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = f.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
  return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

TEST_F(HostOpenSend, TheProjectsChangesOnTheServiceReachTheEditorAlsoAcrossARestart) {
  TCloudServiceProcess service(QStringLiteral(CLOUD_SERVICE_PATH));
  QString error;
  ASSERT_TRUE(service.Start(&error)) << error.toStdString();
  THostSession s;
  s.Server = service.BaseURL;
  s.UserID = TCloudServiceProcess::kAlice;
  s.NickName = QStringLiteral("alice");
  s.Token = service.AliceToken;
  ASSERT_TRUE(s.Save(SessionFile(), &error)) << error.toStdString();

  const auto bob = [&](const QString& APath, const QString& AQuery, const QByteArray& AMethod = "GET") {
    const QByteArray target =
        (APath + QStringLiteral("?ostrelid=2&sign=") + service.BobToken + QLatin1Char('&') + AQuery).toUtf8();
    const TRawResponse r = AMethod == "POST" ? RawRequest(service.Port, "POST", target, QByteArray(),
                                                          {"Content-Type: application/x-www-form-urlencoded"})
                                             : RawRequest(service.Port, "GET", target);
    return QJsonDocument::fromJson(r.Body).object();
  };
  const auto create = [&] {
    const QString record = bob(QStringLiteral("/project/create2dconfigfile.action"),
                               QStringLiteral("projectid=1&color=4294901760"))
                               .value(QStringLiteral("configfile"))
                               .toString();
    return QJsonDocument::fromJson(record.toUtf8()).object().value(QStringLiteral("paperid")).toInt();
  };

  auto run = Open(1);
  ASSERT_FALSE(run->WaitFor(QStringLiteral("following the project's changes from")).isEmpty());
  const qint32 sheet = create();
  ASSERT_GT(sheet, 0);
  const QByteArray body = "an archive";
  const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
  const QString oss = bob(QStringLiteral("/project/upload2dfile.action"),
                          QStringLiteral("projectid=1&filename=a.zip&md5=%1&twodid=%2").arg(md5).arg(sheet))
                          .value(QStringLiteral("ossurl"))
                          .toString();
  ASSERT_EQ(RawRequest(service.Port, "PUT", QUrl(oss).path().toUtf8(), body).Status, 200);
  bob(QStringLiteral("/project/upload2dfilefinished.action"), QStringLiteral("twodid=%1&isnew=1").arg(sheet));
  bob(QStringLiteral("/project/update-2d-configfile.action"),
      QStringLiteral("twodid=%1&papername=renamed&color=4294901760").arg(sheet), "POST");
  bob(QStringLiteral("/project/deletesketra.action"), QStringLiteral("twodid=%1").arg(sheet));

  int from = 0;
  for (const QString& expected : {QStringLiteral("editor: got TOstrel#AddProjectPaperMessage 1 %1"),
                                  QStringLiteral("editor: got TOstrel#UpdateProjectPaperMessage 1 %1"),
                                  QStringLiteral("editor: got TOstrel#UpdateProjectPaperMessage 1 %1"),
                                  QStringLiteral("editor: got TOstrel#DeleteProjectMessage 1 %1")}) {
    const QString line = run->WaitFor(expected.arg(sheet), from);
    ASSERT_FALSE(line.isEmpty()) << expected.arg(sheet).toStdString();
    from = static_cast<int>(run->Lines().indexOf(line)) + 1;
  }
  EXPECT_FALSE(run->WaitFor(QStringLiteral("forwarded sheet %1 renamed").arg(sheet)).isEmpty());

  // The service goes away: told once, asked again at a growing interval, not in a busy loop.
  const int port = service.Port;
  service.Stop();
  ASSERT_FALSE(run->WaitFor(QStringLiteral("the service cannot be reached")).isEmpty());
  const qint64 cpu = CpuMs(run->Pid());
  QThread::msleep(3000);
  EXPECT_LT(CpuMs(run->Pid()) - cpu, 500);
  run->Lines();
  EXPECT_EQ(run->Lines().filter(QStringLiteral("the service cannot be reached")).size(), 1);

  // Back on the same address: the host follows again, and the next change arrives.
  service.ServeArgs = {QStringLiteral("--port"), QString::number(port)};
  ASSERT_TRUE(service.Serve(&error)) << error.toStdString();
  ASSERT_FALSE(run->WaitFor(QStringLiteral("the service answers again")).isEmpty());
  const qint32 second = create();
  EXPECT_FALSE(
      run->WaitFor(QStringLiteral("editor: got TOstrel#AddProjectPaperMessage 1 %1").arg(second)).isEmpty());
  // The log file holds what standard output showed.
  QFile log(LogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains(QStringLiteral("forwarded sheet %1 created").arg(second).toUtf8()));
}

}  // namespace
