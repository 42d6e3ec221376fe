// Drafts killed at random moments: a program writes the draft of one sheet over and over, switching
// between two versions, and is killed hundreds of times. After every kill the draft reads back whole
// as one version or the other, and temporary files never take its name.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <map>
#include <memory>

#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/SaveKillSheets.h"

namespace {

constexpr qint32 kUser = 1;
constexpr qint32 kSheet = 1;

int Kills() {
  const int asked = qEnvironmentVariableIntValue("SKETRA_DRAFT_KILLS");
  return asked > 0 ? asked : 220;
}

class DraftKillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeDrawObjects(); }

  void SetUp() override {
    FPicture = FData.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(savekill::WriteBasePicture(FPicture));
    ASSERT_TRUE(savekill::WritePictures(FPicture));
    FPanel.SetProjectID(1);
    FPanel.SetViewSize(savekill::kPictureWidth, savekill::kPictureHeight);
    ASSERT_TRUE(FPanel.LoadPicture(FPicture));
    // What each version looks like once drafted and read back.
    for (int v = 0; v < 2; ++v) {
      TSketraLayer* sheet = NewSheet();
      savekill::BuildSheet(sheet, v, FPicture);
      TSheetDraftHeader header;
      header.OstrelID = kUser;
      header.ProjectID = 1;
      header.PaperID = kSheet;
      const QString file = FData.filePath(QStringLiteral("expected%1/1.zip").arg(v));
      ASSERT_TRUE(TSheetDraftSnapshot::Take(*sheet, header)->Write(file));
      FPanel.Remove2DLayer(sheet);
      FExpected[v] = ReadDraft(file);
      ASSERT_FALSE(FExpected[v].isEmpty());
    }
    ASSERT_NE(FExpected[0], FExpected[1]);
  }

  void TearDown() override { LineTileSize = 128; }

  TSketraLayer* NewSheet() {
    TSketraLayer* sheet = FPanel.Create2DLayer(0x40FF0000u);
    sheet->Config()->SetPaperID(kSheet);
    sheet->Config()->SetCreatorOstrelID(kUser);
    return sheet;
  }

  // The signature of the sheet the draft loads as; empty when it does not load cleanly.
  QString ReadDraft(const QString& AFile) {
    TSketraLayer* sheet = NewSheet();
    const QString scratch = FData.filePath(QStringLiteral("scratch/"));
    QDir().mkpath(scratch);
    QString why;
    const bool loaded = sketra::drafts::LoadDraft(*sheet, AFile, scratch, kUser, &why);
    const QString signature =
        loaded && sheet->LoadReport().isEmpty() ? savekill::Signature(*sheet) : QString();
    FPanel.Remove2DLayer(sheet);
    return signature;
  }

  int VersionOf(const QString& AFile) {
    const QString signature = ReadDraft(AFile);
    for (int v = 0; v < 2; ++v)
      if (!signature.isEmpty() && signature == FExpected[v]) return v;
    return -1;
  }

  std::unique_ptr<QProcess> StartChild(const QString& ALog, int AFirstVersion, bool AOnce) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setStandardErrorFile(FData.filePath(QStringLiteral("child.err")), QIODevice::Append);
    QStringList args{DraftFile(), FPicture, ALog, QString::number(AFirstVersion)};
    if (AOnce) args << QStringLiteral("--once");
    process->start(QStringLiteral(DRAFT_KILL_CHILD_PATH), args);
    return process;
  }

  static bool WaitReady(QProcess& AProcess) {
    QByteArray out;
    while (!out.contains("ready\n")) {
      if (!AProcess.waitForReadyRead(30000)) return false;
      out += AProcess.readAllStandardOutput();
    }
    return true;
  }

  QString DraftFile() const { return FData.filePath(QStringLiteral("writer/Drafts/1.zip")); }
  QStringList WriterFiles() const {
    QStringList out;
    QDirIterator it(FData.filePath(QStringLiteral("writer")), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
  }

  QTemporaryDir FData;
  QString FPicture;
  T2DDrawPanel FPanel;
  QString FExpected[2];
};

// The last step the log names and the average time from one snapshot to the next.
std::pair<QString, qint64> ReadLog(const QString& AFile) {
  QFile f(AFile);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString last;
  qint64 first = -1, latest = -1;
  int rounds = 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3) continue;
    last = QString::fromLatin1(parts[1]);
    if (last == QLatin1String("snapshot")) {
      if (first < 0) first = parts[0].toLongLong();
      latest = parts[0].toLongLong();
      ++rounds;
    }
  }
  return {last, rounds > 1 ? (latest - first) / (rounds - 1) : 0};
}

TEST_F(DraftKillTest, TheDraftReadsAsTheOldOrTheNewVersionAfterAKill) {
  {
    auto first = StartChild(FData.filePath(QStringLiteral("first.log")), 0, true);
    ASSERT_TRUE(first->waitForFinished(120000));
    ASSERT_EQ(first->exitCode(), 0);
  }
  ASSERT_EQ(VersionOf(DraftFile()), 0);

  std::map<QString, int> landed;
  qint64 cycle = 300;
  QRandomGenerator random(20261217);
  QElapsedTimer clock;
  clock.start();
  const int kills = Kills();
  int done = 0;
  for (int round = 0; round < kills; ++round) {
    const QString log = FData.filePath(QStringLiteral("round.log"));
    QFile::remove(log);
    auto child = StartChild(log, static_cast<int>(random.bounded(2)), false);
    ASSERT_TRUE(WaitReady(*child)) << "round " << round;
    QThread::msleep(static_cast<unsigned long>(random.bounded(static_cast<quint32>(cycle * 3 / 2 + 1))));
    child->kill();
    ASSERT_TRUE(child->waitForFinished(30000));
    const auto [step, childCycle] = ReadLog(log);
    if (childCycle > 0) cycle = (cycle * 3 + childCycle) / 4;
    ++landed[step.isEmpty() ? QStringLiteral("starting") : step];

    for (const QString& file : WriterFiles()) {
      const QString name = QFileInfo(file).fileName();
      if (name == QLatin1String("1.zip")) {
        EXPECT_GE(VersionOf(file), 0) << "round " << round << " (" << step.toStdString() << "): torn draft";
      } else if (!name.startsWith(QLatin1String("1.zip.part"))) {
        ADD_FAILURE() << "round " << round << ": unexpected file " << file.toStdString();
      }
    }
    done = round + 1;
    if (HasFailure()) break;
  }
  std::cout << done << " kills in " << clock.elapsed() / 1000 << " s, draft round about " << cycle
            << " ms; where they landed:" << std::endl;
  for (const auto& [step, count] : landed)
    std::cout << "  " << step.toStdString() << ": " << count << std::endl;
  EXPECT_GT(landed[QStringLiteral("write")], 0) << "no kill came while a draft was being written";

  // A draft written after all that is whole and no temporary file is left beside it.
  auto last = StartChild(FData.filePath(QStringLiteral("last.log")), 1, true);
  ASSERT_TRUE(last->waitForFinished(120000));
  EXPECT_EQ(last->exitCode(), 0);
  EXPECT_EQ(VersionOf(DraftFile()), 1);
  EXPECT_EQ(WriterFiles(), QStringList{DraftFile()});
}

}  // namespace
