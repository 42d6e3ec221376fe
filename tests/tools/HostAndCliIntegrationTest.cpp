#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/CloudServiceProcess.h"
#include "tests/common/FreePort.h"

namespace {

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

// ostrel-host and sketra-cli run as a user would run them, against the reference service.
class HostAndCli : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(service_.Start(&error)) << error.toStdString();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("APPDATA"), data_.path());
    env_.insert(QStringLiteral("SKETRA_SESSION_FILE"), SessionFile());
    env_.remove(QStringLiteral("SKETRA_CLOUD_URL"));
  }

  TRun Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    TRun r{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
           QString::fromUtf8(p.readAllStandardError())};
    // Whatever happens, no secret reaches the terminal.
    for (const QString& secret :
         {service_.AliceToken, service_.BobToken, Secret(QStringLiteral("demo.password"))}) {
      EXPECT_FALSE(r.Out.contains(secret) || r.Err.contains(secret)) << args.join(' ').toStdString();
    }
    return r;
  }
  TRun Host(const QStringList& args) { return Run(QStringLiteral(OSTREL_HOST_PATH), args); }
  TRun Cli(const QStringList& args) { return Run(QStringLiteral(SKETRA_CLI_PATH), args); }
  QStringList As(const char* user, const char* token) {
    return {QStringLiteral("cloud"),
            QStringLiteral("--server"),
            service_.BaseURL,
            QStringLiteral("--user"),
            QString::fromLatin1(user),
            QStringLiteral("--token-file"),
            QDir(service_.Secrets()).filePath(QString::fromLatin1(token))};
  }
  QString SessionFile() const { return data_.filePath(QStringLiteral("host/session")); }
  QString Secret(const QString& name) {
    QFile f(QDir(service_.Secrets()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
  }
  QString Login(const char* user) {
    return QString::number(
        Host({QStringLiteral("login"), QStringLiteral("--server"), service_.BaseURL, QStringLiteral("--user"),
              QString::fromLatin1(user), QStringLiteral("--password-file"),
              QDir(service_.Secrets()).filePath(QStringLiteral("demo.password"))})
            .Code);
  }

  TCloudServiceProcess service_{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir data_;
  QProcessEnvironment env_;
};

TEST_F(HostAndCli, LoginOpenAndLogout) {
  EXPECT_EQ(Login("alice"), QStringLiteral("0"));
  struct stat st {};
  ASSERT_EQ(stat(SessionFile().toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  QFile session(SessionFile());
  ASSERT_TRUE(session.open(QIODevice::ReadOnly));
  const QString token =
      QString::fromUtf8(session.readAll()).section(QStringLiteral("token="), 1).section('\n', 0, 0);
  ASSERT_FALSE(token.isEmpty());

  // The started program finds the session and the project.
  const TRun opened = Host({QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("1"),
                            QStringLiteral("--"), QStringLiteral(SKETRA_CLI_PATH), QStringLiteral("cloud"),
                            QStringLiteral("download-project"), QStringLiteral("1")});
  EXPECT_EQ(opened.Code, 0) << opened.Err.toStdString();
  EXPECT_TRUE(opened.Out.contains(QStringLiteral("\"projectname\":\"示例楼层平面\"")))
      << opened.Out.toStdString();
  EXPECT_TRUE(QFile::exists(data_.filePath(QStringLiteral("Ostrel Files/Cache/2DProjects/1.png"))));
  EXPECT_FALSE(opened.Out.contains(token));

  const TRun out = Host({QStringLiteral("logout")});
  EXPECT_EQ(out.Code, 0);
  EXPECT_FALSE(QFile::exists(SessionFile()));
  const TRun after = Cli({QStringLiteral("cloud"), QStringLiteral("download-project"), QStringLiteral("1")});
  EXPECT_EQ(after.Code, 1);
  // The token was revoked with the session.
  const QString tokenFile = data_.filePath(QStringLiteral("old.token"));
  QFile f(tokenFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(token.toLatin1());
  f.close();
  const TRun revoked = Cli({QStringLiteral("cloud"), QStringLiteral("--server"), service_.BaseURL,
                            QStringLiteral("--user"), QStringLiteral("1"), QStringLiteral("--token-file"),
                            tokenFile, QStringLiteral("delete"), QStringLiteral("1"), QStringLiteral("1")});
  EXPECT_EQ(revoked.Code, 1);
  EXPECT_TRUE(revoked.Err.contains(QStringLiteral("(1001)"))) << revoked.Err.toStdString();
}

TEST_F(HostAndCli, NicknamesWithPercentSignsSignInAsThemselves) {
  // "%4" stood where the token is filled in, "%3" where the nickname is.
  const QString password = data_.filePath(QStringLiteral("carol.password"));
  QFile pw(password);
  ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
  pw.write("carol-secret");
  pw.close();
  int n = 0;
  for (const QString& nick :
       {QStringLiteral("%4"), QStringLiteral("%3"), QStringLiteral("100%"), QStringLiteral("%1%2%5")}) {
    SCOPED_TRACE(nick.toStdString());
    const QString user = QStringLiteral("carol") + QString::number(++n);
    ASSERT_FALSE(
        service_.Admin({QStringLiteral("add-user"), user, nick, QStringLiteral("--password-file"), password})
            .isEmpty());
    ASSERT_FALSE(service_.Admin({QStringLiteral("add-group"), QStringLiteral("g") + user, user}).isEmpty());
    const TRun in = Host({QStringLiteral("login"), QStringLiteral("--server"), service_.BaseURL,
                          QStringLiteral("--user"), user, QStringLiteral("--password-file"), password});
    ASSERT_EQ(in.Code, 0) << in.Err.toStdString();
    QFile session(SessionFile());
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(session.readAll());
    const QString token = text.section(QStringLiteral("token="), 1).section('\n', 0, 0);
    ASSERT_EQ(token.size(), 64) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nnickname=") + nick + QLatin1Char('\n')))
        << text.toStdString();
    EXPECT_EQ(text.count(token), 1);

    const TRun status = Host({QStringLiteral("status")});
    EXPECT_EQ(status.Code, 0);
    EXPECT_TRUE(status.Out.contains(QStringLiteral("(") + nick + QStringLiteral(") at ")))
        << status.Out.toStdString();
    EXPECT_FALSE(status.Out.contains(token) || in.Out.contains(token));
    // The published token is the one the service gave: it is accepted (the project is not this
    // user's, which is the answer to a good token).
    const TRun opened = Host({QStringLiteral("open"), QStringLiteral("--project"), QStringLiteral("1"),
                              QStringLiteral("--"), QStringLiteral(SKETRA_CLI_PATH), QStringLiteral("cloud"),
                              QStringLiteral("download-project"), QStringLiteral("1")});
    EXPECT_TRUE(opened.Err.contains(QStringLiteral("(1003)"))) << opened.Err.toStdString();
    EXPECT_FALSE(opened.Out.contains(token));
  }
}

TEST_F(HostAndCli, WrongPasswordPublishesNothing) {
  const QString wrong = data_.filePath(QStringLiteral("wrong"));
  QFile f(wrong);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not-the-password");
  f.close();
  const TRun r =
      Host({QStringLiteral("login"), QStringLiteral("--server"), service_.BaseURL, QStringLiteral("--user"),
            QStringLiteral("bob"), QStringLiteral("--password-file"), wrong});
  EXPECT_EQ(r.Code, 1);
  EXPECT_FALSE(r.Err.contains(QStringLiteral("not-the-password")));
  EXPECT_FALSE(QFile::exists(SessionFile()));
}

TEST_F(HostAndCli, SheetCommandsPrintRecordsOrTheError) {
  const TRun created = Cli(As("1", "alice.token") << QStringLiteral("create") << QStringLiteral("1")
                                                  << QStringLiteral("4294901760"));
  ASSERT_EQ(created.Code, 0) << created.Err.toStdString();
  EXPECT_TRUE(created.Out.contains(QStringLiteral("\"paperid\":3"))) << created.Out.toStdString();

  const QString archive = data_.filePath(QStringLiteral("mine.zip"));
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("archive bytes");
  f.close();
  const TRun up = Cli(As("1", "alice.token") << QStringLiteral("upload") << QStringLiteral("1")
                                             << QStringLiteral("3") << archive << QStringLiteral("--new"));
  EXPECT_EQ(up.Code, 0) << up.Err.toStdString();
  EXPECT_EQ(up.Out.trimmed(), QStringLiteral(R"({"errmsg":"","errorid":0})"));
  EXPECT_TRUE(QFile::exists(archive));  // the user's own file is kept

  const TRun down = Cli(As("1", "alice.token") << QStringLiteral("--project") << QStringLiteral("1")
                                               << QStringLiteral("download-sheet") << QStringLiteral("3"));
  EXPECT_EQ(down.Code, 0) << down.Err.toStdString();
  QFile got(data_.filePath(QStringLiteral("Ostrel Files/Users/1/2DProjects/1/3.zip")));
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  EXPECT_EQ(got.readAll(), QByteArray("archive bytes"));

  const TRun renamed =
      Cli(As("1", "alice.token") << QStringLiteral("rename") << QStringLiteral("3")
                                 << QStringLiteral("新名字") << QStringLiteral("4278220032"));
  EXPECT_EQ(renamed.Code, 0) << renamed.Err.toStdString();

  const TRun refused =
      Cli(As("2", "bob.token") << QStringLiteral("delete") << QStringLiteral("1") << QStringLiteral("3"));
  EXPECT_EQ(refused.Code, 1);
  EXPECT_TRUE(refused.Err.startsWith(QStringLiteral("错误："))) << refused.Err.toStdString();
  EXPECT_TRUE(refused.Err.contains(QStringLiteral("(1005)")));

  const TRun deleted =
      Cli(As("1", "alice.token") << QStringLiteral("delete") << QStringLiteral("1") << QStringLiteral("3"));
  EXPECT_EQ(deleted.Code, 0) << deleted.Err.toStdString();
}

TEST_F(HostAndCli, NothingListening) {
  const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(UnusedLoopbackPort());
  QStringList args = As("1", "alice.token");
  args[2] = closed;
  const TRun r = Cli(args << QStringLiteral("download-project") << QStringLiteral("1"));
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains(QStringLiteral("(7001)"))) << r.Err.toStdString();
}

}  // namespace
