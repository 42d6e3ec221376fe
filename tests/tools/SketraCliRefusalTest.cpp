// Every refusal of the command-line tool names its reason, and no run tells the user about Qt's
// runtime folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "CliRun.h"

namespace {

struct TRefusal {
  const char* What;
  QStringList Args;
  QString Reason;  // a line of standard error ends with this
};

bool HasLineEndingWith(const QString& AText, const QString& AEnd) {
  for (const QString& line : AText.split(QLatin1Char('\n')))
    if (line.endsWith(AEnd)) return true;
  return false;
}

TEST(SketraCliRefusal, EveryRefusalNamesItsReason) {
  // As from a plain shell: no runtime folder named.
  qunsetenv("XDG_RUNTIME_DIR");
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an archive, not a picture, not JSON");
  }
  const QString picture = dir.filePath(QStringLiteral("p.png"));
  {
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The smallest PNG: one white pixel.
    f.write(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg=="));
  }
  const QString locked = dir.filePath(QStringLiteral("locked.zip"));
  {
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK");
  }
  QFile::setPermissions(locked, QFileDevice::Permissions());
  const QString missing = dir.filePath(QStringLiteral("gone.zip"));
  const QString noFolder = dir.filePath(QStringLiteral("no/such/out.png"));

  std::vector<TRefusal> cases = {
      {"archive that is not there", {"archive", "inspect", "/nonexistent.zip"}, "no such file"},
      {"archive that is a folder", {"archive", "inspect", dir.path()}, "a folder, not a file"},
      {"archive that is no ZIP", {"archive", "inspect", text}, "not a ZIP archive"},
      {"picture that is not there",
       {"render", "--picture", missing, "--out", dir.filePath("o.png")},
       "no such file"},
      {"sheet that is not there",
       {"render", "--picture", picture, "--sheet", missing, "--out", dir.filePath("o.png")},
       "no such file"},
      {"render into a folder that is not there",
       {"render", "--picture", picture, "--out", noFolder},
       "no such folder"},
      {"item file that is not there",
       {"render", "--size", "10x10", "--item", "7:" + missing, "--out", dir.filePath("o.png")},
       "no such file"},
      {"item file that is no JSON",
       {"render", "--size", "10x10", "--item", "7:" + text, "--out", dir.filePath("o.png")},
       "not a JSON object"},
      {"background that is no picture",
       {"render", "--size", "10x10", "--background", text, "--out", dir.filePath("o.png")},
       "not a picture of a known type"},
      {"export of a sheet that is not there",
       {"export", "--picture", picture, "--sheet", missing, "--csv", dir.filePath("o.csv")},
       "no such file"},
      {"token file that is not there",
       {"cloud", "--server", "http://127.0.0.1:9", "--user", "1", "--token-file", missing, "delete", "1",
        "2"},
       "no such file"},
  };
  // Permissions do not hold back the superuser.
  if (::geteuid() != 0)
    cases.push_back({"archive nobody may read", {"archive", "inspect", locked}, "permission denied"});

  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.What);
    const TRun r = RunCli(c.Args);
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(HasLineEndingWith(r.err, c.Reason)) << r.err.toStdString();
    EXPECT_FALSE(HasLineEndingWith(r.err, QStringLiteral(": "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.err.toStdString();
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A run that succeeds, with the GUI side of Qt up (a render), says nothing about the runtime folder
// either.
TEST(SketraCliRefusal, ARenderSaysNothingAboutTheRuntimeFolder) {
  qunsetenv("XDG_RUNTIME_DIR");
  QTemporaryDir dir;
  const TRun r = RunCli({"render", "--size", "10x10", "--out", dir.filePath("o.png")});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

}  // namespace
