#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/ipc/TUniqueFd.h"
#include "platform/session/SignModule.h"
#include "platform/session/THostSession.h"
#include "tests/host/ScopedEnv.h"

namespace {

// The library as the editor loads it: a separate shared object, reached through its C exports.
class SignModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = dlopen(SIGN_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    ready_ = reinterpret_cast<decltype(&OstrelRunModuleReady)>(dlsym(lib_, "OstrelRunModuleReady"));
    project_ = reinterpret_cast<decltype(&OstrelGetProjectInfo)>(dlsym(lib_, "OstrelGetProjectInfo"));
    read_ = reinterpret_cast<decltype(&OstrelReadUserSignInfo)>(dlsym(lib_, "OstrelReadUserSignInfo"));
    state_ = reinterpret_cast<decltype(&OstrelGetClientState)>(dlsym(lib_, "OstrelGetClientState"));
    msg_ = reinterpret_cast<decltype(&OstrelGetMsgHandle)>(dlsym(lib_, "OstrelGetMsgHandle"));
    ASSERT_TRUE(ready_ && project_ && read_ && state_ && msg_);
    folder_ = dir_.filePath(QStringLiteral("host"));
    file_ = folder_ + QStringLiteral("/session");
    env_ = std::make_unique<ScopedEnv>("SKETRA_SESSION_FILE", file_.toUtf8());
    runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", dir_.filePath(QStringLiteral("run")).toUtf8());
  }
  void TearDown() override {
    if (lib_ != nullptr) dlclose(lib_);
  }

  void Publish(const QString& token = QStringLiteral("secret-token"), qint64 endpoint = 0) {
    THostSession s;
    s.Server = QStringLiteral("http://127.0.0.1:1");
    s.UserID = 7;
    s.NickName = QStringLiteral("张工");
    s.Token = token;
    s.MsgEndpoint = endpoint;
    QString error;
    ASSERT_TRUE(s.Save(file_, &error)) << error.toStdString();
  }

  QTemporaryDir dir_;
  QString folder_, file_;
  std::unique_ptr<ScopedEnv> env_, runtime_;
  void* lib_ = nullptr;
  decltype(&OstrelRunModuleReady) ready_ = nullptr;
  decltype(&OstrelGetProjectInfo) project_ = nullptr;
  decltype(&OstrelReadUserSignInfo) read_ = nullptr;
  decltype(&OstrelGetClientState) state_ = nullptr;
  decltype(&OstrelGetMsgHandle) msg_ = nullptr;
};

TEST_F(SignModuleTest, ReadsThePublishedSession) {
  Publish();
  struct stat st {};
  ASSERT_EQ(stat(file_.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder_.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_TRUE(ready_());
  TClientUserSignInfo info{};
  ASSERT_TRUE(read_(0, &info));
  EXPECT_EQ(info.MyOstrelID, 7);
  EXPECT_EQ(std::u16string(info.NickName), u"张工");
  EXPECT_EQ(std::u16string(info.Sign), u"secret-token");
  EXPECT_TRUE(read_(7, &info));
  EXPECT_FALSE(read_(8, &info));
  EXPECT_EQ(state_(7), 1);
  EXPECT_EQ(state_(8), 0);
  EXPECT_EQ(msg_(7), 0);
}

TEST_F(SignModuleTest, TheHostCountsAsGoneWhenItsEndpointNoLongerListens) {
  TIpcResult opened;
  std::unique_ptr<TMessageBus> host = TMessageBus::Open(TRuntimeFolder::DefaultPath(), &opened);
  ASSERT_TRUE(host) << opened.Reason.toStdString();
  const qint64 handle = host->Handle();
  Publish(QStringLiteral("secret-token"), handle);
  EXPECT_EQ(msg_(7), handle);
  EXPECT_EQ(state_(7), 1);
  EXPECT_EQ(state_(8), 0);
  host.reset();  // the host ended
  EXPECT_EQ(state_(7), 0);
  // Its socket file left behind (a killed host) answers no better.
  {
    TUniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native =
        QFile::encodeName(TMessagePoster::SocketPath(TRuntimeFolder::DefaultPath(), handle));
    std::memcpy(addr.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  }
  EXPECT_EQ(state_(7), 0);
  // The user is still signed in: reading the record works, only the host is gone.
  TClientUserSignInfo info{};
  EXPECT_TRUE(read_(7, &info));
}

TEST_F(SignModuleTest, ALookWithoutDescriptorsIsNoAnswerOfGone) {
  TIpcResult opened;
  std::unique_ptr<TMessageBus> host = TMessageBus::Open(TRuntimeFolder::DefaultPath(), &opened);
  ASSERT_TRUE(host) << opened.Reason.toStdString();
  Publish(QStringLiteral("secret-token"), host->Handle());
  ASSERT_EQ(state_(7), 1);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  // Every descriptor number below the lowest free one is taken: nothing more can be opened.
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(lowest);
  rlimit none = old;
  none.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // Neither the session file nor the host's endpoint can be looked at: the host is not gone.
  const int32_t exhausted = state_(7);
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(exhausted, 1);
  EXPECT_EQ(state_(7), 1);
  host.reset();
  EXPECT_EQ(state_(7), 0);
}

TEST_F(SignModuleTest, SignedOutOrUnsafeSessionsCountAsNobody) {
  EXPECT_FALSE(ready_());
  EXPECT_EQ(state_(7), 0);
  Publish();
  ASSERT_EQ(chmod(file_.toUtf8().constData(), 0644), 0);
  EXPECT_EQ(state_(7), 0);
  ASSERT_EQ(chmod(file_.toUtf8().constData(), 0600), 0);
  ASSERT_EQ(chmod(folder_.toUtf8().constData(), 0755), 0);
  EXPECT_EQ(state_(7), 0);
  ASSERT_EQ(chmod(folder_.toUtf8().constData(), 0700), 0);
  EXPECT_EQ(state_(7), 1);
  QFile::remove(file_);  // what signing out does
  EXPECT_EQ(state_(7), 0);
  TClientUserSignInfo info{};
  EXPECT_FALSE(read_(0, &info));
}

TEST_F(SignModuleTest, FieldsWithControlCharactersAreNeverPublished) {
  // A line break in an answer from the service must not add lines (another user) to the file.
  struct TCase {
    const char* Field;
    QString Server, NickName, Token;
  };
  const QString server = QStringLiteral("http://127.0.0.1:1");
  const QString token = QStringLiteral("secret-token");
  const TCase cases[] = {
      {"token", server, QStringLiteral("n"), QStringLiteral("abc\nuser=2")},
      {"token", server, QStringLiteral("n"), QStringLiteral("abc\r")},
      {"token", server, QStringLiteral("n"), QString::fromUtf8("abc\0def", 7)},
      {"token", server, QStringLiteral("n"), QStringLiteral("abc\x7f")},
      {"nickname", server, QStringLiteral("张\n工"), token},
      {"nickname", server, QStringLiteral("tab\there"), token},
      {"server address", QStringLiteral("http://a\nuser=2"), QStringLiteral("n"), token},
  };
  for (const TCase& c : cases) {
    THostSession s;
    s.Server = c.Server;
    s.UserID = 7;
    s.NickName = c.NickName;
    s.Token = c.Token;
    QString error;
    EXPECT_FALSE(s.Save(file_, &error)) << c.Field;
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.Field))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("abc"))) << "the token never shows: " << error.toStdString();
    EXPECT_FALSE(QFile::exists(file_)) << c.Field;
  }
  EXPECT_EQ(state_(7), 0);
  // The same texts without the control characters are published as ever.
  Publish(QStringLiteral("abc-user=2"));
  EXPECT_EQ(state_(7), 1);
}

TEST_F(SignModuleTest, PercentSignsInTheTextsStayText) {
  // Every field comes back as it went in; the token only in its own field.
  QStringList nicks = {QStringLiteral("%4"), QStringLiteral("100%"), QStringLiteral("%%4%"),
                       QStringLiteral("%1%2%3%4%5"), QStringLiteral("张%3工")};
  for (int n = 1; n <= 9; ++n) nicks << QStringLiteral("%") + QString::number(n);
  for (const QString& nick : nicks) {
    SCOPED_TRACE(nick.toStdString());
    THostSession s;
    s.Server = QStringLiteral("http://127.0.0.1:1/%2%5");
    s.UserID = 7;
    s.NickName = nick;
    s.Token = QStringLiteral("tok%1en");
    s.MsgEndpoint = 1234567890123;
    QString error;
    ASSERT_TRUE(s.Save(file_, &error)) << error.toStdString();
    const std::optional<THostSession> back = THostSession::Load(file_, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->Server.toStdString(), s.Server.toStdString());
    EXPECT_EQ(back->UserID, 7);
    EXPECT_EQ(back->NickName.toStdString(), nick.toStdString());
    EXPECT_EQ(back->Token.toStdString(), s.Token.toStdString());
    EXPECT_EQ(back->MsgEndpoint, 1234567890123);
    QFile file(file_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("tok%1en"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("\ntoken=tok%1en\n")) << text.toStdString();
    // What the editor reads through the library is the same.
    TClientUserSignInfo info{};
    ASSERT_TRUE(read_(0, &info));
    EXPECT_EQ(QString::fromUtf16(info.NickName).toStdString(), nick.toStdString());
    EXPECT_EQ(QString::fromUtf16(info.Sign).toStdString(), s.Token.toStdString());
  }
}

TEST_F(SignModuleTest, LongTextsFillTheArraysWithoutEnd) {
  Publish(QString(200, QLatin1Char('t')));
  TClientUserSignInfo info{};
  ASSERT_TRUE(read_(0, &info));
  EXPECT_EQ(info.Sign[127], u't');
  EXPECT_EQ(std::u16string(info.Sign, 128), std::u16string(128, u't'));
}

TEST_F(SignModuleTest, ProjectComesFromTheStart) {
  ScopedEnv id("SKETRA_PROJECT_ID", QByteArray("12"));
  ScopedEnv type("SKETRA_PROJECT_TYPE", QByteArray("0"));
  TClientProjectInfo info{-1, -1};
  project_(&info);
  EXPECT_EQ(info.ProjectID, 12);
  EXPECT_EQ(info.ProjectType, 0);
  ScopedEnv none("SKETRA_PROJECT_ID", std::nullopt);
  project_(&info);
  EXPECT_EQ(info.ProjectID, 0);
}

}  // namespace
