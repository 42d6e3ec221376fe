#include "host/ProgramPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

struct ExeCase {
  const char* exe;
  const char* bin;
  const char* root;
};

void PrintTo(const ExeCase& c, std::ostream* os) {
  *os << c.exe;
}

class ProgramPathsOfTest : public ::testing::TestWithParam<ExeCase> {};

TEST_P(ProgramPathsOfTest, FoldersOfExecutable) {
  const ExeCase& c = GetParam();
  EXPECT_EQ(BinPathOf(QString::fromUtf8(c.exe)), QString::fromUtf8(c.bin));
  EXPECT_EQ(RootPathOf(QString::fromUtf8(c.exe)), QString::fromUtf8(c.root));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramPathsOfTest,
    ::testing::Values(ExeCase{"/a/b/prog", "/a/b/", "/a/"},
                      ExeCase{"/opt/sketra/bin/sketra", "/opt/sketra/bin/", "/opt/sketra/"},
                      ExeCase{"/a/prog", "/a/", "/"},
                      // At the top the root is its own parent.
                      ExeCase{"/prog", "/", "/"}, ExeCase{"/a//b/./prog", "/a/b/", "/a/"},
                      ExeCase{"/a/x/../b/prog", "/a/b/", "/a/"},
                      ExeCase{"/with space/dir/prog", "/with space/dir/", "/with space/"},
                      ExeCase{"/a/b/prog (deleted)", "/a/b/", "/a/"}));

TEST(ProgramPathsTest, RelativeExecutableIsTakenAgainstCurrentFolder) {
  const QString current = QDir::currentPath();
  const QString currentFolder = current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/');
  EXPECT_EQ(BinPathOf(QStringLiteral("bin/prog")), currentFolder + QStringLiteral("bin/"));
  EXPECT_EQ(RootPathOf(QStringLiteral("bin/prog")), currentFolder);
}

TEST(ProgramPathsTest, BinPathIsFolderOfRunningTestProgram) {
  const QString bin = BinPath();
  ASSERT_TRUE(bin.endsWith(QLatin1Char('/')));
  EXPECT_EQ(bin, QDir::cleanPath(QCoreApplication::applicationDirPath()) + QLatin1Char('/'));
  const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(QFileInfo::exists(bin + programName));
}

TEST(ProgramPathsTest, RootPathIsParentOfBinPath) {
  const QString bin = BinPath();
  const QString root = RootPath();
  ASSERT_TRUE(root.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(bin.startsWith(root));
  EXPECT_EQ(QDir(bin + QStringLiteral("..")).canonicalPath(), QDir(root).canonicalPath());
}

}  // namespace
