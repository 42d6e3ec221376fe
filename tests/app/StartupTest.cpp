// The sketra program's entry sequence, run as the host runs it: every way out before the window is
// quiet with exit code 0, and a second start for the same user and project hands over to the first.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ipc/TInstanceLock.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/session/THostSession.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    TIpcResult opened;
    FHost = TMessageBus::Open(Runtime(), &opened);
    ASSERT_TRUE(FHost) << opened.Reason.toStdString();
    FHost->OnMessage = [this](const TIpcMessage& AMessage) { FGot.push_back(AMessage); };
  }

  QString Runtime() const { return FDir.filePath(QStringLiteral("xdg/sketra")); }
  QString SessionFile() const { return FDir.filePath(QStringLiteral("host/session")); }

  void SignIn(qint32 AUser) {
    THostSession s;
    s.Server = QStringLiteral("http://127.0.0.1:9");
    s.UserID = AUser;
    s.NickName = QStringLiteral("张工");
    s.Token = QStringLiteral("token");
    s.MsgEndpoint = FHost->Handle();
    QString error;
    ASSERT_TRUE(s.Save(SessionFile(), &error)) << error.toStdString();
  }

  // Runs the program for a project; its exit code, or -1 when it did not end within 20 s. Its
  // standard error goes to AStderr when given.
  int Run(const QByteArray& AProjectID, const QByteArray& AProjectType, QString* AStderr = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("APPDATA"), FDir.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("SKETRA_SESSION_FILE"), SessionFile());
    env.insert(QStringLiteral("SKETRA_PROJECT_ID"), QString::fromLatin1(AProjectID));
    env.insert(QStringLiteral("SKETRA_PROJECT_TYPE"), QString::fromLatin1(AProjectType));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(AStderr != nullptr ? QProcess::ForwardedOutputChannel
                                               : QProcess::ForwardedChannels);
    p.start(QStringLiteral(SKETRA_PATH), {});
    // Messages the program posts arrive through this process's event loop.
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 20000) QTest::qWait(20);
    if (AStderr != nullptr) *AStderr = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TMessageBus> FHost;
  std::vector<TIpcMessage> FGot;
};

TEST_F(StartupTest, EndsQuietlyWithoutSessionProjectOrRightType) {
  struct TCase {
    const char* Label;
    qint32 User;  // 0: no session at all
    const char* Project;
    const char* Type;
  };
  const TCase cases[] = {
      {"no signed-in user", 0, "1", "0"},
      {"no project", 5, "", "0"},
      {"project id not positive", 5, "-3", "0"},
      {"another project type", 5, "1", "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    QFile::remove(SessionFile());
    if (c.User > 0) SignIn(c.User);
    EXPECT_EQ(Run(c.Project, c.Type), 0);
  }
  EXPECT_TRUE(FGot.empty());
}

TEST_F(StartupTest, SecondStartAsksTheFirstToComeForward) {
  SignIn(5);
  // The first editor for user 5 and project 12: its lock and its endpoint.
  const TInstanceLock first = TInstanceLock::Acquire(Runtime(), 5, 12);
  ASSERT_TRUE(first.Held()) << first.Result().Reason.toStdString();
  EXPECT_EQ(Run("12", "0"), 0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !FGot.empty(); }, 5000));
  ASSERT_EQ(FGot.size(), 1u);
  EXPECT_EQ(FGot[0].Msg, TRegisteredMessages::IdOf(QStringLiteral("TOstrel#ActiveMessage")));
  EXPECT_EQ(FGot[0].WParam, 5u);
  EXPECT_EQ(FGot[0].LParam, 12);
}

TEST_F(StartupTest, ALockFileReplacedByAnythingButAFileRefusesTheStart) {
  SignIn(5);
  // The runtime folder as an earlier run left it.
  ASSERT_TRUE(TInstanceLock::Acquire(Runtime(), 5, 1).Held());
  const QString lockFile = Runtime() + QLatin1Char('/') + TInstanceLock::FileName(5, 12);
  const QString victim = FDir.filePath(QStringLiteral("victim"));
  struct TCase {
    const char* Label;
    std::function<bool()> Make;
  };
  const TCase cases[] = {
      {"a link", [&] { return QFile::link(victim, lockFile); }},
      {"a folder", [&] { return QDir().mkdir(lockFile); }},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(lockFile).constData(), 0600) == 0; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    QFile::remove(lockFile);
    QDir().rmdir(lockFile);
    ASSERT_TRUE(c.Make());
    QString err;
    EXPECT_EQ(Run("12", "0", &err), 0) << "the editor ran";
    EXPECT_TRUE(err.contains(QLatin1String("single-instance lock cannot be taken safely")))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(victim)) << "the link was followed";
  }
  EXPECT_TRUE(FGot.empty());
}

}  // namespace
