#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>

#include "platform/ipc/TRuntimeFolder.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class TEnvVar {
 public:
  TEnvVar(const char* AName, const std::optional<QByteArray>& AValue)
      : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName)) {
    if (AValue)
      qputenv(AName, *AValue);
    else
      qunsetenv(AName);
  }
  ~TEnvVar() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  bool FHad;
  QByteArray FOld;
};

mode_t ModeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

}  // namespace

TEST(TRuntimeFolder, DefaultPathFollowsTheEnvironment) {
  using V = std::optional<QByteArray>;
  struct TCase {
    V Runtime, AppData, DataHome;
    QString Expected;
  };
  const QString home = QDir::homePath();
  const TCase cases[] = {
      {V("/run/user/1000"), V("/x/appdata"), V("/x/data"), QStringLiteral("/run/user/1000/sketra")},
      {V("/run/user/1000/"), std::nullopt, std::nullopt, QStringLiteral("/run/user/1000/sketra")},
      // A relative runtime folder is invalid and ignored, like an unset one.
      {V("run/user"), V("/x/appdata"), std::nullopt,
       QStringLiteral("/x/appdata/Ostrel Files/sketra-runtime")},
      {std::nullopt, V("/x/appdata"), V("/x/data"), QStringLiteral("/x/appdata/Ostrel Files/sketra-runtime")},
      {V(""), std::nullopt, V("/x/data"), QStringLiteral("/x/data/Ostrel Files/sketra-runtime")},
      {std::nullopt, std::nullopt, V("relative/data"),
       home + QStringLiteral("/.local/share/Ostrel Files/sketra-runtime")},
      {std::nullopt, V(""), std::nullopt, home + QStringLiteral("/.local/share/Ostrel Files/sketra-runtime")},
  };
  for (const TCase& c : cases) {
    TEnvVar runtime("XDG_RUNTIME_DIR", c.Runtime);
    TEnvVar appData("APPDATA", c.AppData);
    TEnvVar dataHome("XDG_DATA_HOME", c.DataHome);
    EXPECT_EQ(TRuntimeFolder::DefaultPath(), c.Expected);
  }
}

TEST(TRuntimeFolder, CreatesAPrivateFolderWithItsParents) {
  QTemporaryDir tmp;
  const QString path = tmp.path() + QStringLiteral("/data root/Ostrel Files/sketra-runtime");
  const TIpcResult r = TRuntimeFolder::Ensure(path);
  ASSERT_TRUE(r) << r.Reason.toStdString();
  EXPECT_EQ(ModeOf(path), 0700u);
  // Again: the folder that is there is accepted as it is.
  EXPECT_TRUE(TRuntimeFolder::Ensure(path + QLatin1Char('/')));
  EXPECT_EQ(ModeOf(path), 0700u);
}

TEST(TRuntimeFolder, TightensLooseModesOfOurOwnFolder) {
  for (const mode_t loose : {0755, 0777, 0710, 0701, 0750, 01777}) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/run");
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), loose), 0);
    EXPECT_TRUE(TRuntimeFolder::Ensure(path)) << std::oct << loose;
    EXPECT_EQ(ModeOf(path), 0700u) << std::oct << loose;
  }
}

TEST(TRuntimeFolder, RefusesLinksFilesAndRelativePaths) {
  QTemporaryDir tmp;
  const QString target = tmp.path() + QStringLiteral("/target");
  ASSERT_TRUE(QDir().mkdir(target));
  ::chmod(QFile::encodeName(target).constData(), 0700);
  const QString link = tmp.path() + QStringLiteral("/link");
  ASSERT_TRUE(QFile::link(target, link));
  const QString dangling = tmp.path() + QStringLiteral("/dangling");
  ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/nowhere"), dangling));
  const QString file = tmp.path() + QStringLiteral("/file");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  struct TCase {
    QString Path;
    const char* Reason;
  };
  const TCase cases[] = {
      {link, "symbolic link"},
      {dangling, "symbolic link"},
      {file, "not a folder"},
      {QStringLiteral("relative/run"), "not an absolute path"},
      {QString(), "not an absolute path"},
  };
  for (const TCase& c : cases) {
    const TIpcResult r = TRuntimeFolder::Ensure(c.Path);
    EXPECT_FALSE(r) << c.Path.toStdString();
    EXPECT_TRUE(r.Reason.contains(QLatin1String(c.Reason))) << r.Reason.toStdString();
  }
  EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/nowhere")));
}

TEST(TRuntimeFolder, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' here";
  QTemporaryDir tmp;
  const QString path = tmp.path() + QStringLiteral("/run");
  ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0755), 0);
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
  const TIpcResult r = TRuntimeFolder::Ensure(path);
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.Reason.contains(QLatin1String("belongs to user"))) << r.Reason.toStdString();
  // Not ours: left as it is.
  EXPECT_EQ(ModeOf(path), 0755u);
}
