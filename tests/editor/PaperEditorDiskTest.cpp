// The window over a data folder that refuses its writes: a full disk (a small tmpfs filled up) and a
// read-only folder (the tmpfs remounted read-only, or without root a folder of mode 0500). The save,
// the drafts and the host's close tell the user why, and unsaved work is never dropped unsaid.
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "editor/WriteFailureText.h"
#include "tests/editor/PaperEditorServiceFixture.h"

namespace {

using namespace editor_service_test;

constexpr qint32 kAliceSheet = TCloudServiceProcess::kAliceSheet;

enum class TFault { Full, ReadOnly };

struct TFaultCase {
  const char* Name;
  TFault Fault;
  QString Reason;  // as the user reads it
};

void PrintTo(const TFaultCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Name;
}

class PaperEditorDiskTest : public PaperEditorServiceTest, public ::testing::WithParamInterface<TFaultCase> {
 protected:
  void SetUp() override {
    PaperEditorServiceTest::SetUp();
    if (HasFatalFailure()) return;
    FRoot = FData.filePath("appdata");
    ASSERT_TRUE(QDir().mkpath(FRoot));
    // A filesystem of its own, small enough to fill: root can mount one, other users cannot.
    FMounted = ::mount("tmpfs", QFile::encodeName(FRoot).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=16m,mode=0700") == 0;
    if (!FMounted) FMountError = QString::fromLocal8Bit(std::strerror(errno));
  }

  void TearDown() override {
    FEditor.reset();
    for (const QString& folder : FNarrowed)
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (FMounted) ::umount2(QFile::encodeName(FRoot).constData(), MNT_DETACH);
    PaperEditorServiceTest::TearDown();
  }

  // Makes the data folder refuse writes, once the project has loaded; false (with the reason) when
  // this machine cannot.
  bool Make(TFault AFault, QString* AWhy) {
    const QString project = FEditor->DrawPanel()->ProjectPath();
    if (AFault == TFault::Full) {
      if (!FMounted) {
        *AWhy = QStringLiteral("a full disk needs a small tmpfs, and mounting one failed: ") + FMountError;
        return false;
      }
      QFile filler(FRoot + QStringLiteral("/filler"));
      if (!filler.open(QIODevice::WriteOnly)) return false;
      const QByteArray block(64 * 1024, 'x');
      while (filler.write(block) == block.size() && filler.flush()) {
      }
      filler.close();
      return true;
    }
    if (FMounted) {
      if (::mount("tmpfs", QFile::encodeName(FRoot).constData(), "tmpfs",
                  MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16m") == 0)
        return true;
      *AWhy = QStringLiteral("the tmpfs cannot be made read-only: ") +
              QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    if (::geteuid() == 0) {
      *AWhy = QStringLiteral("root writes into a folder of mode 0500, and no tmpfs could be mounted: ") +
              FMountError;
      return false;
    }
    QDir().mkpath(FEditor->Drafts().DraftFolder());
    for (const QString& folder : {FEditor->Drafts().DraftFolder(), project}) {
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      FNarrowed << folder;
    }
    return true;
  }

  // Alice's sheet drawn on and its draft written while the folder still takes it.
  TSketraLayer* DrawnWithADraft() {
    // After the load's own look for drafts, which would offer this one.
    QTest::qWait(100);
    TSketraLayer* sheet = Sheet(kAliceSheet);
    Draw(sheet, TFloatRect{10, 10, 60, 60});
    FEditor->Drafts().WriteDrafts(true);
    EXPECT_TRUE(QFileInfo::exists(FEditor->Drafts().DraftFileOf(sheet)));
    return sheet;
  }

  static QByteArray Bytes(const QString& AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString FRoot;
  bool FMounted = false;
  QString FMountError;
  QStringList FNarrowed;
};

TEST_P(PaperEditorDiskTest, SaveSaysWhyTheArchiveCannotBeWritten) {
  const TFaultCase& c = GetParam();
  {
    Open(kAlice, FService.AliceToken);
    TSketraLayer* sheet = DrawnWithADraft();
    const QString draft = FEditor->Drafts().DraftFileOf(sheet);
    const QByteArray draftBefore = Bytes(draft);
    QString why;
    if (!Make(c.Fault, &why)) GTEST_SKIP() << why.toStdString();
    Draw(sheet, TFloatRect{70, 20, 140, 90});
    // The draft that change would get comes later; only the save speaks here.
    FEditor->Drafts().TmrDraft().stop();
    bool saved = true;
    const auto shown = Answering(DR_OK, [&] { saved = FEditor->SaveFlow().SaveAll(); });
    EXPECT_FALSE(saved);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text.toStdString(),
              (QStringLiteral("保存硫酸纸失败,错误：") + c.Reason).toStdString());
    EXPECT_TRUE(sheet->Modified());
    // What the folder held before is whole.
    EXPECT_EQ(Bytes(draft), draftBefore);
  }
}

TEST_P(PaperEditorDiskTest, DraftThatCannotBeWrittenIsToldOnce) {
  const TFaultCase& c = GetParam();
  {
    Open(kAlice, FService.AliceToken);
    TSketraLayer* sheet = DrawnWithADraft();
    QString why;
    if (!Make(c.Fault, &why)) GTEST_SKIP() << why.toStdString();
    // The user draws on; the draft written once the drawing pauses fails.
    std::vector<TShownBox> shown = Answering(DR_OK, [&] {
      Draw(sheet, TFloatRect{70, 20, 140, 90});
      EXPECT_TRUE(QTest::qWaitFor([&] { return !FEditor->Drafts().TmrDraft().isActive(); }, 15000));
      QTest::qWait(1500);
      // And again: nothing more to tell.
      Draw(sheet, TFloatRect{80, 30, 150, 100});
      FEditor->Drafts().WriteDrafts(true);
      QTest::qWait(1500);
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(
        shown[0].Text.startsWith(QStringLiteral("硫酸纸草稿写入失败,错误：") + c.Reason + QLatin1Char('\n')))
        << shown[0].Text.toStdString();
    EXPECT_TRUE(sheet->Modified());
  }
}

TEST_P(PaperEditorDiskTest, HostCloseKeepsTheWindowWhenNoDraftCanKeepTheWork) {
  const QString kSaveText = QStringLiteral("您有硫酸纸未保存，是否需要保存？");
  const TFaultCase& c = GetParam();
  {
    Open(kAlice, FService.AliceToken);
    TSketraLayer* sheet = DrawnWithADraft();
    QString why;
    if (!Make(c.Fault, &why)) GTEST_SKIP() << why.toStdString();
    Draw(sheet, TFloatRect{70, 20, 140, 90});
    const QString lost = QStringLiteral(
                             "box:硫酸纸草稿写入失败,错误：%1\n"
                             "您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？")
                             .arg(c.Reason);
    // "否" to saving, then "否" to closing without the work: the window stays, the work in it.
    TModalLog seen = DriveModals({PressNo(), PressNo()}, [&] {
      FEditor->HostMessage(Message(FEditor->AppCloseMessage(), kAlice, 0));
    });
    EXPECT_EQ(seen, (TModalLog{QStringLiteral("box:") + kSaveText, lost}));
    QTest::qWait(700);
    EXPECT_TRUE(FEditor->isVisible());
    EXPECT_TRUE(sheet->Modified());
    // Asked again, the user lets the work go: the window closes.
    seen = DriveModals({PressNo(), PressYes()},
                       [&] { FEditor->HostMessage(Message(FEditor->AppCloseMessage(), kAlice, 0)); });
    EXPECT_EQ(seen, (TModalLog{QStringLiteral("box:") + kSaveText, lost}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FEditor->isVisible(); }, 5000));
  }
}

TEST_P(PaperEditorDiskTest, FolderTellsTheReasonWhenTheFailingCallDidNot) {
  const TFaultCase& c = GetParam();
  Open(kAlice, FService.AliceToken);
  const QString project = FEditor->DrawPanel()->ProjectPath();
  EXPECT_EQ(WriteFailureText(0, project).toStdString(), "未知错误");
  QString why;
  if (!Make(c.Fault, &why)) GTEST_SKIP() << why.toStdString();
  EXPECT_EQ(WriteFailureText(0, project).toStdString(), c.Reason.toStdString());
  // The failing call's own reason comes first.
  EXPECT_EQ(WriteFailureText(EIO, project), QString::fromLocal8Bit(std::strerror(EIO)));
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, PaperEditorDiskTest,
    ::testing::Values(TFaultCase{"DiskFull", TFault::Full, QStringLiteral("磁盘空间不足")},
                      TFaultCase{"ReadOnly", TFault::ReadOnly, QStringLiteral("数据文件夹只读")}),
    [](const ::testing::TestParamInfo<TFaultCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
