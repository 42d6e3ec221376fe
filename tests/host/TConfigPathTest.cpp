#include "host/TConfigPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <optional>

#include "ScopedEnv.h"

namespace {

// Every test points all three variables into its own temporary folder, so nothing is ever written to
// the real home of whoever runs the tests.
class TConfigPathTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

  // `pattern` with "{T}" replaced by the temporary folder; nullptr means "unset".
  std::optional<QByteArray> Env(const char* pattern) const {
    if (pattern == nullptr) return std::nullopt;
    return QFile::encodeName(Expand(pattern));
  }
  QString Expand(const char* pattern) const {
    return QString::fromUtf8(pattern).replace(QStringLiteral("{T}"), temp_.path());
  }

  QTemporaryDir temp_;
};

struct RootCase {
  const char* name;
  const char* appData;  // nullptr: unset
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};

void PrintTo(const RootCase& c, std::ostream* os) {
  *os << c.name;
}

class DataRootTest : public TConfigPathTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(DataRootTest, ChosenFromEnvironmentAndCreated) {
  const RootCase& c = GetParam();
  ScopedEnv appData("APPDATA", Env(c.appData));
  ScopedEnv xdg("XDG_DATA_HOME", Env(c.xdgDataHome));
  ScopedEnv home("HOME", Env(c.home));
  const QString expected = Expand(c.expected);
  ASSERT_FALSE(QFileInfo::exists(expected));

  EXPECT_EQ(TConfigPath().OstrelFilesPath(), expected);
  EXPECT_TRUE(QFileInfo(expected).isDir());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataRootTest,
    ::testing::Values(
        RootCase{"AppDataWins", "{T}/app", "{T}/xdg", "{T}/home", "{T}/app/Ostrel Files/"},
        RootCase{"AppDataTrailingSlash", "{T}/app/", "{T}/xdg", "{T}/home", "{T}/app/Ostrel Files/"},
        RootCase{"AppDataSeveralTrailingSlashes", "{T}/app//", nullptr, "{T}/home", "{T}/app/Ostrel Files/"},
        RootCase{"AppDataDeepMissingParents", "{T}/a/b/c", nullptr, "{T}/home", "{T}/a/b/c/Ostrel Files/"},
        RootCase{"EmptyAppDataFallsBackToXdg", "", "{T}/xdg", "{T}/home", "{T}/xdg/Ostrel Files/"},
        RootCase{"UnsetAppDataFallsBackToXdg", nullptr, "{T}/xdg/", "{T}/home", "{T}/xdg/Ostrel Files/"},
        RootCase{"NoXdgFallsBackToHome", nullptr, nullptr, "{T}/home", "{T}/home/.local/share/Ostrel Files/"},
        RootCase{"EmptyXdgFallsBackToHome", "", "", "{T}/home", "{T}/home/.local/share/Ostrel Files/"},
        RootCase{"RelativeXdgIsIgnored", nullptr, "relative/xdg", "{T}/home",
                 "{T}/home/.local/share/Ostrel Files/"},
        RootCase{"HomeTrailingSlash", nullptr, nullptr, "{T}/home/", "{T}/home/.local/share/Ostrel Files/"}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

TEST_F(TConfigPathTest, ConstructionCreatesDataRoot) {
  ScopedEnv appData("APPDATA", Env("{T}/app"));
  const QString root = Expand("{T}/app/Ostrel Files");
  ASSERT_FALSE(QFileInfo::exists(root));
  TConfigPath paths;
  EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST_F(TConfigPathTest, ValuesFollowLaterEnvironmentChanges) {
  ScopedEnv appData("APPDATA", Env("{T}/first"));
  TConfigPath paths;
  EXPECT_EQ(paths.UsersPath(), Expand("{T}/first/Ostrel Files/Users/"));
  qputenv("APPDATA", Env("{T}/second").value());
  EXPECT_EQ(paths.UsersPath(), Expand("{T}/second/Ostrel Files/Users/"));
  EXPECT_TRUE(QFileInfo(Expand("{T}/second/Ostrel Files/Users")).isDir());
}

struct FolderCase {
  const char* name;
  std::function<QString(const TConfigPath&)> request;
  const char* suffix;  // below the data root
  bool created;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class FolderLayoutTest : public TConfigPathTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderLayoutTest, PathAndCreation) {
  const FolderCase& c = GetParam();
  ScopedEnv appData("APPDATA", Env("{T}/app"));
  const TConfigPath paths;
  const QString expected = Expand("{T}/app/Ostrel Files/") + QString::fromUtf8(c.suffix);

  EXPECT_EQ(c.request(paths), expected);
  EXPECT_EQ(QFileInfo(expected).isDir(), c.created);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderLayoutTest,
    ::testing::Values(
        FolderCase{"Users", [](const TConfigPath& p) { return p.UsersPath(); }, "Users/", true},
        FolderCase{"User", [](const TConfigPath& p) { return p.UserPath(42); }, "Users/42/", false},
        FolderCase{"NegativeUser", [](const TConfigPath& p) { return p.UserPath(-5); }, "Users/-5/", false},
        FolderCase{"MinUser", [](const TConfigPath& p) { return p.UserPath(INT32_MIN); },
                   "Users/-2147483648/", false},
        FolderCase{"Project", [](const TConfigPath& p) { return p.ProjectPath(42, 7); },
                   "Users/42/2DProjects/7/", true},
        FolderCase{"NegativeProject", [](const TConfigPath& p) { return p.ProjectPath(-5, -9); },
                   "Users/-5/2DProjects/-9/", true},
        FolderCase{"ZeroIds", [](const TConfigPath& p) { return p.ProjectPath(0, 0); },
                   "Users/0/2DProjects/0/", true},
        FolderCase{"MaxIds", [](const TConfigPath& p) { return p.ProjectPath(INT32_MAX, INT32_MAX); },
                   "Users/2147483647/2DProjects/2147483647/", true},
        FolderCase{"PaperCache", [](const TConfigPath& p) { return p.PaperCachePath(); }, "Cache/2DProjects/",
                   true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(TConfigPathTest, UserPathLeavesUserFolderToProjectPath) {
  ScopedEnv appData("APPDATA", Env("{T}/app"));
  const TConfigPath paths;

  const QString user = paths.UserPath(3);
  EXPECT_FALSE(QFileInfo::exists(user));
  EXPECT_TRUE(QFileInfo(paths.UsersPath()).isDir());

  const QString project = paths.ProjectPath(3, 11);
  EXPECT_TRUE(project.startsWith(user));
  EXPECT_TRUE(QFileInfo(user).isDir());
  EXPECT_TRUE(QFileInfo(project).isDir());
  // Once it exists, asking for the user folder again neither fails nor changes its answer.
  EXPECT_EQ(paths.UserPath(3), user);
}

TEST_F(TConfigPathTest, ProjectPathIsStableAndKeepsExistingContent) {
  ScopedEnv appData("APPDATA", Env("{T}/app"));
  const TConfigPath paths;
  const QString project = paths.ProjectPath(8, 21);

  QFile file(project + QStringLiteral("paper.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write("existing work"), 13);
  file.close();
  ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("media")));

  EXPECT_EQ(paths.ProjectPath(8, 21), project);
  EXPECT_EQ(TConfigPath().ProjectPath(8, 21), project);

  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("existing work"));
  EXPECT_TRUE(QFileInfo(project + QStringLiteral("media")).isDir());
}

TEST_F(TConfigPathTest, FolderThatCannotBeCreatedIsStillReturned) {
  // A regular file where a folder is needed makes every mkpath below it fail, even for root.
  QFile blocker(Expand("{T}/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ScopedEnv appData("APPDATA", Env("{T}/blocker/app"));

  const TConfigPath paths;
  EXPECT_EQ(paths.OstrelFilesPath(), Expand("{T}/blocker/app/Ostrel Files/"));
  EXPECT_EQ(paths.ProjectPath(1, 2), Expand("{T}/blocker/app/Ostrel Files/Users/1/2DProjects/2/"));
  EXPECT_EQ(paths.PaperCachePath(), Expand("{T}/blocker/app/Ostrel Files/Cache/2DProjects/"));
  EXPECT_FALSE(QFileInfo::exists(Expand("{T}/blocker/app")));
}

TEST_F(TConfigPathTest, InstanceIsOneObjectReadingTheCurrentEnvironment) {
  ScopedEnv appData("APPDATA", Env("{T}/app"));
  TConfigPath& instance = TConfigPath::Instance();
  EXPECT_EQ(&instance, &TConfigPath::Instance());
  EXPECT_EQ(instance.PaperCachePath(), Expand("{T}/app/Ostrel Files/Cache/2DProjects/"));
}

// The data folder holds the user's unsaved work: every folder from the data root down is the user's
// alone, whatever the umask, and a root left open by an earlier run is narrowed. The folder above the
// root is not the program's and keeps its mode.
TEST_F(TConfigPathTest, DataFoldersAreTheUsersAloneWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  const QString appData = temp_.filePath(QStringLiteral("app"));
  ASSERT_TRUE(QDir().mkpath(appData + QStringLiteral("/Ostrel Files/Users")));
  ASSERT_EQ(::chmod(QFile::encodeName(appData).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(appData + QStringLiteral("/Ostrel Files")).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(appData + QStringLiteral("/Ostrel Files/Users")).constData(), 0777), 0);
  ScopedEnv env("APPDATA", QFile::encodeName(appData));
  TConfigPath paths;
  paths.ProjectPath(7, 12);
  paths.PaperCachePath();
  ::umask(saved);
  const auto mode = [&](const QString& relative) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(appData + relative).constData(), &st), 0) << relative.toStdString();
    return st.st_mode & 07777;
  };
  for (const char* folder :
       {"/Ostrel Files", "/Ostrel Files/Users", "/Ostrel Files/Users/7", "/Ostrel Files/Users/7/2DProjects",
        "/Ostrel Files/Users/7/2DProjects/12", "/Ostrel Files/Cache", "/Ostrel Files/Cache/2DProjects"})
    EXPECT_EQ(mode(QString::fromLatin1(folder)), 0700u) << folder;
  EXPECT_EQ(mode(QString()), 0755u);
}

}  // namespace
