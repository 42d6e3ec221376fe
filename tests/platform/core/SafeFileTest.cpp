#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/core/SafeFile.h"

namespace {

QByteArray Contents(const QString& AFileName) {
  QFile f(AFileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What may stand in a data file's place: each is refused for reading without waiting, and a write
// replaces it (a folder excepted) without touching what a link points at.
TEST(SafeFile, OnlyPlainFilesAreReadAndNothingIsWrittenThrough) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString victim = tmp.filePath(QStringLiteral("victim"));
  const QString name = tmp.filePath(QStringLiteral("paper.ini"));
  struct TCase {
    const char* Label;
    std::function<bool()> Make;
    bool Readable;
    bool Writable;
  };
  const TCase cases[] = {
      {"a plain file",
       [&] {
         QFile f(name);
         return f.open(QIODevice::WriteOnly) && f.write("old") == 3;
       },
       true, true},
      {"a link to a file", [&] { return QFile::link(victim, name); }, false, true},
      {"a dangling link", [&] { return QFile::link(tmp.filePath(QStringLiteral("nowhere")), name); }, false,
       true},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }, false, true},
      {"a folder", [&] { return QDir().mkdir(name); }, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    {
      QFile v(victim);
      ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
      v.write("victim");
    }
    QDir(name).removeRecursively();
    QFile::remove(name);
    ASSERT_TRUE(c.Make());
    QString why;
    bool missing = true;
    const std::optional<QByteArray> read = sketra::ReadRegularFile(name, 1024, &why, &missing);
    EXPECT_EQ(read.has_value(), c.Readable) << why.toStdString();
    EXPECT_FALSE(missing);
    if (!c.Readable) {
      EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(sketra::WriteFileReplacing(name, "new", &why), c.Writable) << why.toStdString();
    EXPECT_EQ(Contents(victim), QByteArray("victim")) << "written through";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
    if (c.Writable) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(Contents(name), QByteArray("new"));
    } else {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    // Nothing of the write is left beside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
  }
}

TEST(SafeFile, AMissingFileIsToldFromAnUnreadableOne) {
  QTemporaryDir tmp;
  bool missing = false;
  EXPECT_FALSE(sketra::ReadRegularFile(tmp.filePath(QStringLiteral("none")), 10, nullptr, &missing));
  EXPECT_TRUE(missing);
  const QString big = tmp.filePath(QStringLiteral("big"));
  ASSERT_TRUE(sketra::WriteFileReplacing(big, QByteArray(11, 'x')));
  QString why;
  EXPECT_FALSE(sketra::ReadRegularFile(big, 10, &why, &missing));
  EXPECT_FALSE(missing);
  EXPECT_TRUE(why.contains(QLatin1String("larger")));
  EXPECT_EQ(sketra::ReadRegularFile(big, 11).value_or(QByteArray()), QByteArray(11, 'x'));
}

}  // namespace
