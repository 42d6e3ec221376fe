#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>

#include "platform/ipc/TInstanceLock.h"

TEST(TInstanceLock, FileNameIsTheFormatWithPlainDecimals) {
  struct TCase {
    qint32 User, Project;
    const char* Expected;
  };
  const TCase cases[] = {
      {1, 2, "TOstrel#sketra-1-2"},
      {100200, 7, "TOstrel#sketra-100200-7"},
      {-5, 0, "TOstrel#sketra--5-0"},
      {INT_MAX, INT_MIN, "TOstrel#sketra-2147483647--2147483648"},
  };
  for (const TCase& c : cases) {
    const QString name = TInstanceLock::FileName(c.User, c.Project);
    EXPECT_EQ(name, QLatin1String(c.Expected));
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
  }
}

TEST(TInstanceLock, SecondHolderFailsUntilTheFirstGoes) {
  QTemporaryDir tmp;
  const QString folder = tmp.path() + QStringLiteral("/run");
  {
    TInstanceLock first = TInstanceLock::Acquire(folder, 7, 42);
    ASSERT_TRUE(first.Held()) << first.Result().Reason.toStdString();
    const TInstanceLock second = TInstanceLock::Acquire(folder, 7, 42);
    EXPECT_EQ(second.State(), TInstanceLock::TState::HeldElsewhere);
    EXPECT_FALSE(second.Result());
    // Other pairs run side by side.
    EXPECT_TRUE(TInstanceLock::Acquire(folder, 7, 43).Held());
    EXPECT_TRUE(TInstanceLock::Acquire(folder, 8, 42).Held());
    // Moving the lock keeps it held.
    TInstanceLock moved = std::move(first);
    EXPECT_TRUE(moved.Held());
    EXPECT_EQ(TInstanceLock::Acquire(folder, 7, 42).State(), TInstanceLock::TState::HeldElsewhere);
  }
  EXPECT_TRUE(TInstanceLock::Acquire(folder, 7, 42).Held());

  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder + QStringLiteral("/TOstrel#sketra-7-42")).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(TInstanceLock, RefusesALinkInPlaceOfTheLockFile) {
  QTemporaryDir tmp;
  const QString folder = tmp.path() + QStringLiteral("/run");
  ASSERT_TRUE(TInstanceLock::Acquire(folder, 1, 1).Held());  // makes the folder
  const QString victim = tmp.path() + QStringLiteral("/victim");
  ASSERT_TRUE(QFile::link(victim, folder + QLatin1Char('/') + TInstanceLock::FileName(3, 4)));
  const TInstanceLock lock = TInstanceLock::Acquire(folder, 3, 4);
  EXPECT_EQ(lock.State(), TInstanceLock::TState::Failed);
  EXPECT_FALSE(lock.Result().Reason.isEmpty());
  EXPECT_FALSE(QFile::exists(victim)) << "the link was followed";
}

TEST(TInstanceLock, RefusesAnUnsafeFolder) {
  QTemporaryDir tmp;
  const QString target = tmp.path() + QStringLiteral("/target");
  const QString link = tmp.path() + QStringLiteral("/link");
  ASSERT_TRUE(QDir().mkdir(target));
  ASSERT_TRUE(QFile::link(target, link));
  const TInstanceLock lock = TInstanceLock::Acquire(link, 1, 2);
  EXPECT_EQ(lock.State(), TInstanceLock::TState::Failed);
  EXPECT_TRUE(lock.Result().Reason.contains(QLatin1String("symbolic link")));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral("/TOstrel#sketra-1-2")));
}
