// The window's own files in the user's data folders, replaced between two runs by something else: a
// link, a FIFO, a folder. None is followed, waited on or written through; the load and the close end.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/editor/PaperEditorServiceFixture.h"

namespace {

using namespace editor_service_test;

// Ends the whole test program when a step has not finished in time: a load or a close that waits on
// a FIFO would otherwise hang the suite.
class TWatchdog {
 public:
  TWatchdog(const char* AStep, int ASeconds) : FStep(AStep) {
    FThread = std::thread([this, ASeconds] {
      for (int i = 0; i < ASeconds * 10 && !FDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (FDone) return;
      std::fprintf(stderr, "hung: %s did not end within %d s\n", FStep, ASeconds);
      std::_Exit(3);
    });
  }
  ~TWatchdog() {
    FDone = true;
    FThread.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  const char* FStep;
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

QByteArray Contents(const QString& AFileName) {
  QFile f(AFileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PaperEditorServiceTest, FilesReplacedBetweenRunsAreNeitherFollowedNorWaitedOn) {
  Open(kAlice, FService.AliceToken);
  ASSERT_TRUE(FEditor->IsAllowWork());
  const QString paperIni = FEditor->SheetList().Settings().PaperIniFile();
  const QString projectIni = FEditor->SheetList().Settings().ProjectIniFile();
  const QString picture = FEditor->ProjectLoad().BasePictureFile();
  FEditor.reset();
  ASSERT_TRUE(QFileInfo(paperIni).isFile());
  ASSERT_TRUE(QFileInfo(picture).isFile());
  const QByteArray pictureBytes = Contents(picture);

  enum TKind { K_Link, K_Fifo, K_Folder };
  struct TCase {
    const char* Label;
    QString File;
    TKind Kind;
  };
  const TCase cases[] = {
      {"paper.ini as a link", paperIni, K_Link},     {"paper.ini as a FIFO", paperIni, K_Fifo},
      {"paper.ini as a folder", paperIni, K_Folder}, {"project ini as a link", projectIni, K_Link},
      {"project ini as a FIFO", projectIni, K_Fifo}, {"project ini as a folder", projectIni, K_Folder},
      {"base picture as a FIFO", picture, K_Fifo},   {"base picture as a link", picture, K_Link},
  };
  const QString victim = FData.filePath(QStringLiteral("victim.txt"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    {
      QFile v(victim);
      ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
      v.write("[PaperBox]\nHeight=111\n");
    }
    QDir(c.File).removeRecursively();
    QFile::remove(c.File);
    const QByteArray native = QFile::encodeName(c.File);
    switch (c.Kind) {
      case K_Link:
        ASSERT_TRUE(QFile::link(victim, c.File));
        break;
      case K_Fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        break;
      case K_Folder:
        ASSERT_TRUE(QDir().mkdir(c.File));
        break;
    }
    {
      const TWatchdog watchdog(c.Label, 60);
      Open(kAlice, FService.AliceToken);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 30000))
          << "the load never ended";
      EXPECT_TRUE(FEditor->IsAllowWork());
      // Settings are written while the window works and when it closes.
      FEditor->SheetList().Settings().SavePaperListCur();
      FEditor.reset();
    }
    EXPECT_EQ(Contents(victim), QByteArray("[PaperBox]\nHeight=111\n")) << "written through the link";
    struct stat st {};
    ASSERT_EQ(::lstat(native.constData(), &st), 0);
    // What the window writes replaces the link or the FIFO with a file of its own; a folder stays.
    if (c.Kind == K_Folder) {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    } else if (c.File != picture) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    // Put back for the next case.
    QDir(c.File).removeRecursively();
    QFile::remove(c.File);
    if (c.File == picture) {
      QFile p(picture);
      ASSERT_TRUE(p.open(QIODevice::WriteOnly));
      p.write(pictureBytes);
    }
  }
}

}  // namespace
