// Saving killed at random moments: a program saves one sheet (archive written and uploaded to the
// reference service) and the list settings over and over, and is killed hundreds of times. After
// every kill each file it left reads back whole, as one version or the other; temporary files never
// take a real file's name, and a save after all those kills still goes through.
#include <gtest/gtest.h>

#include <QCryptographicHash>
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
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetCloudIntf.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/TZipArchive.h"
#include "tests/common/CloudClientForService.h"
#include "tests/common/CloudServiceProcess.h"
#include "tests/editor/SaveKillSheets.h"
#include "tests/host/ScopedEnv.h"

namespace {

constexpr qint32 kAlice = TCloudServiceProcess::kAlice;
constexpr qint32 kProject = TCloudServiceProcess::kProject;
constexpr qint32 kSheet = TCloudServiceProcess::kAliceSheet;

class TReaderCloud : public TSheetCloudIntf {
 public:
  qint32 MyOstrelID() const override { return kAlice; }
  bool UploadPaperConfig(qint32, qint32, const QString&, bool) override { return false; }
};

int Kills() {
  const int asked = qEnvironmentVariableIntValue("SKETRA_SAVE_KILLS");
  return asked > 0 ? asked : 220;
}

class SaveKillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    QString error;
    ASSERT_TRUE(FService.Start(&error)) << error.toStdString();
    FAppData = std::make_unique<ScopedEnv>("APPDATA", FData.filePath(QStringLiteral("reader")).toUtf8());
    FPicture = FData.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(savekill::WriteBasePicture(FPicture));
    ASSERT_TRUE(savekill::WritePictures(FPicture));
    for (int v = 0; v < 2; ++v) {
      QFile photo(savekill::PictureFile(FPicture, v));
      ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
      FPhotos << QString::fromLatin1(
                     QCryptographicHash::hash(photo.readAll(), QCryptographicHash::Md5).toHex()) +
                     QStringLiteral(".png");
    }
    FPanel.SetCloud(&FReader);
    FPanel.SetProjectID(kProject);
    FPanel.SetViewSize(savekill::kPictureWidth, savekill::kPictureHeight);
    ASSERT_TRUE(FPanel.LoadPicture(FPicture));
    // What each version looks like once written and read back.
    for (int v = 0; v < 2; ++v) {
      TSketraLayer* sheet = NewSheet();
      savekill::BuildSheet(sheet, v, FPicture);
      const QString archive = FData.filePath(QStringLiteral("expected%1.zip").arg(v));
      ASSERT_TRUE(sheet->WriteArchive(archive));
      FExpected[v] = ReadSheet(archive);
      ASSERT_FALSE(FExpected[v].isEmpty());
      ASSERT_TRUE(FExpected[v].contains(FPhotos[v])) << "the picture is part of what is compared";
    }
    ASSERT_NE(FExpected[0], FExpected[1]);
  }

  void TearDown() override { LineTileSize = 128; }

  TSketraLayer* NewSheet() {
    TSketraLayer* sheet = FPanel.Create2DLayer(0x40FF0000u);
    sheet->Config()->SetPaperID(kSheet);
    sheet->Config()->SetCreatorOstrelID(kAlice);
    return sheet;
  }

  // The signature of the sheet an archive loads as; empty when it does not load cleanly.
  QString ReadSheet(const QString& AArchive) {
    TZipArchive zip;
    if (!zip.OpenForRead(AArchive)) return {};
    zip.Close();
    TSketraLayer* sheet = NewSheet();
    const QString scratch = FData.filePath(QStringLiteral("scratch/"));
    QDir().mkpath(scratch);
    sheet->LoadArchive(AArchive, scratch);
    const QString signature = sheet->LoadReport().isEmpty() ? savekill::Signature(*sheet) : QString();
    FPanel.Remove2DLayer(sheet);
    return signature;
  }

  // Which version the archive holds: 0, 1, or -1 for neither.
  int VersionOfArchive(const QString& AArchive) {
    const QString signature = ReadSheet(AArchive);
    for (int v = 0; v < 2; ++v)
      if (!signature.isEmpty() && signature == FExpected[v]) return v;
    return -1;
  }

  // Every key of a settings file holds one version's value, and nothing else is in it. Empty when
  // it reads well, else what is wrong.
  static QString CheckSettings(const QString& AFile, const QString& AKind) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString section;
    int keys = 0;
    for (const QString& line : lines) {
      if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        section = line.mid(1, line.size() - 2);
        continue;
      }
      bool known = false;
      for (const savekill::TIniValue& v : savekill::IniValues()) {
        if (AKind != QLatin1String(v.File) || section != QLatin1String(v.Section)) continue;
        for (const char* value : v.Values)
          if (line == QLatin1String(v.Key) + QLatin1Char('=') + QLatin1String(value)) known = true;
      }
      if (!known) return QStringLiteral("unexpected line \"%1\"").arg(line);
      ++keys;
    }
    int expected = 0;
    for (const savekill::TIniValue& v : savekill::IniValues()) expected += AKind == QLatin1String(v.File);
    if (keys != expected) return QStringLiteral("%1 keys instead of %2").arg(keys).arg(expected);
    return {};
  }

  struct TChild {
    std::unique_ptr<QProcess> Process;
    QString Folder;  // the project folder it writes
  };

  TChild StartChild(const QString& ALog, int AFirstVersion, bool AOnce) {
    TChild child;
    child.Process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), FData.filePath(QStringLiteral("writer")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.Process->setProcessEnvironment(env);
    child.Process->setProcessChannelMode(QProcess::SeparateChannels);
    child.Process->setStandardErrorFile(FData.filePath(QStringLiteral("child.err")), QIODevice::Append);
    QStringList args{FService.BaseURL, FService.AliceToken, FPicture, ALog, QString::number(AFirstVersion)};
    if (AOnce) args << QStringLiteral("--once");
    child.Process->start(QStringLiteral(SAVE_KILL_CHILD_PATH), args);
    return child;
  }

  static bool WaitReady(QProcess& AProcess) {
    QByteArray out;
    while (!out.contains("ready\n")) {
      if (!AProcess.waitForReadyRead(30000)) return false;
      out += AProcess.readAllStandardOutput();
    }
    return true;
  }

  QString WriterFolder() const {
    // The child's project folder: the same layout as the reader's, under the writer's data folder.
    return FData.filePath(QStringLiteral("writer/Ostrel Files/"));
  }

  // The files below the writer's data folder, relative names.
  QStringList WriterFiles() const {
    QStringList out;
    QDirIterator it(FData.filePath(QStringLiteral("writer")), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
  }

  // Downloads the sheet as the editor would and tells which version the service holds.
  int CloudVersion() {
    if (!FCloud) FCloud = MakeCloudClient(FService, kAlice, FService.AliceToken);
    bool finished = false;
    qint32 error = -1;
    FCloud->SetOnConfigDownloadFinish([&](TSketraCloud*, qint32 AError, qint32) {
      finished = true;
      error = AError;
    });
    FCloud->DownloadConfig(kSheet);
    if (!WaitUntil([&] { return finished; }) || error != 0) return -1;
    TSketraLayer* reader = NewSheet();
    const QString archive = reader->ArchiveFileName();
    FPanel.Remove2DLayer(reader);
    const int version = VersionOfArchive(archive);
    QFile::remove(archive);
    return version;
  }

  TCloudServiceProcess FService{QStringLiteral(CLOUD_SERVICE_PATH)};
  QTemporaryDir FData;
  std::unique_ptr<ScopedEnv> FAppData;
  std::unique_ptr<TSketraCloud> FCloud;
  QString FPicture;
  QStringList FPhotos;  // the names the two pictures are stored under: their digests
  TReaderCloud FReader;
  T2DDrawPanel FPanel;
  QString FExpected[2];
};

// The last step the log names, its version, and the average time between two saves.
struct TLastStep {
  QString Step;
  int Version = -1;
  qint64 Cycle = 0;  // ms from one "save" to the next, 0 when unknown
};

TLastStep ReadLog(const QString& AFile) {
  TLastStep out;
  QFile f(AFile);
  if (!f.open(QIODevice::ReadOnly)) return out;
  qint64 firstSave = -1, lastSave = -1;
  int saves = 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3) continue;
    out.Step = QString::fromLatin1(parts[1]);
    out.Version = parts[2].toInt();
    if (out.Step == QLatin1String("save")) {
      const qint64 at = parts[0].toLongLong();
      if (firstSave < 0) firstSave = at;
      lastSave = at;
      ++saves;
    }
  }
  if (saves > 1) out.Cycle = (lastSave - firstSave) / (saves - 1);
  return out;
}

TEST_F(SaveKillTest, EveryFileReadsAsTheOldOrTheNewVersionAfterAKill) {
  // A first complete save, so the service and the folder hold version 0 before the kills begin.
  {
    TChild first = StartChild(FData.filePath(QStringLiteral("first.log")), 0, true);
    ASSERT_TRUE(first.Process->waitForFinished(120000));
    ASSERT_EQ(first.Process->exitCode(), 0);
  }
  const TLastStep firstRun = ReadLog(FData.filePath(QStringLiteral("first.log")));
  ASSERT_EQ(firstRun.Step, QStringLiteral("done"));

  std::map<QString, int> landed;  // where the kills landed
  std::map<QString, int> leftovers;
  qint64 cycle = 400;  // ms; replaced by what the child reports
  QRandomGenerator random(20261216);
  QElapsedTimer clock;
  clock.start();
  const int kills = Kills();
  int done = 0;
  for (int round = 0; round < kills; ++round) {
    const QString log = FData.filePath(QStringLiteral("round.log"));
    QFile::remove(log);
    const QDateTime started = QDateTime::currentDateTime().addMSecs(-5);
    TChild child = StartChild(log, static_cast<int>(random.bounded(2)), false);
    ASSERT_TRUE(WaitReady(*child.Process)) << "round " << round;
    // Anywhere in the first round of saving or a little after: the archive, its rename, the upload,
    // the settings.
    QThread::msleep(static_cast<unsigned long>(random.bounded(static_cast<quint32>(cycle * 5 / 4 + 1))));
    child.Process->kill();
    ASSERT_TRUE(child.Process->waitForFinished(30000));
    const TLastStep last = ReadLog(log);
    if (last.Cycle > 0) cycle = (cycle * 3 + last.Cycle) / 4;

    // What the kill interrupted, told by the step and by the temporary files it left.
    QString where = last.Step.isEmpty() ? QStringLiteral("starting") : last.Step;
    for (const QString& file : WriterFiles()) {
      const QFileInfo info(file);
      const QString name = info.fileName();
      if (name == QStringLiteral("%1.zip").arg(kSheet)) {
        const int version = VersionOfArchive(file);
        EXPECT_GE(version, 0) << "round " << round << " (" << where.toStdString() << "): torn archive";
      } else if (name == QStringLiteral("%1.ini").arg(kProject)) {
        const QString wrong = CheckSettings(file, QStringLiteral("project"));
        EXPECT_TRUE(wrong.isEmpty()) << "round " << round << ": " << name.toStdString() << ": "
                                     << wrong.toStdString();
      } else if (name == QStringLiteral("paper.ini")) {
        const QString wrong = CheckSettings(file, QStringLiteral("paper.ini"));
        EXPECT_TRUE(wrong.isEmpty()) << "round " << round << ": " << name.toStdString() << ": "
                                     << wrong.toStdString();
      } else if (FPhotos.contains(name)) {
        // A picture copied into the folder under its digest: whole, or not there at all.
        QFile photo(file);
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(photo.readAll(), QCryptographicHash::Md5).toHex());
        EXPECT_EQ(digest + QStringLiteral(".png"), name) << "round " << round << ": torn picture";
      } else if (name.startsWith(QStringLiteral("%1.zip.part").arg(kSheet)) ||
                 name.startsWith(QStringLiteral("%1.ini.").arg(kProject)) ||
                 name.startsWith(QStringLiteral("paper.ini.")) ||
                 name.startsWith(FPhotos[0] + QLatin1Char('.')) ||
                 name.startsWith(FPhotos[1] + QLatin1Char('.'))) {
        // A temporary file under a name no reader opens.
        const bool fresh = info.lastModified() >= started;
        if (fresh && last.Step == QLatin1String("save")) {
          where = name.endsWith(QLatin1String(".part"))
                      ? QStringLiteral("save: archive complete, before rename")
                      : QStringLiteral("save: archive being written");
        }
        ++leftovers[name.section(QLatin1Char('.'), 0, 2)];
      } else {
        ADD_FAILURE() << "round " << round << ": unexpected file " << file.toStdString();
      }
    }
    // A cut write leaves at most its own temporaries; the next write clears them.
    int temporaries = 0;
    for (const QString& file : WriterFiles())
      temporaries += QFileInfo(file).fileName().startsWith(QStringLiteral("%1.zip.part").arg(kSheet));
    EXPECT_LE(temporaries, 2) << "round " << round << ": temporary files pile up";
    ++landed[where];
    // The service's copy is always a whole upload of one version.
    if (round % 20 == 0) {
      const int version = CloudVersion();
      EXPECT_GE(version, 0) << "round " << round << ": the service holds neither version";
    }
    if (round % 25 == 0)
      std::cout << "round " << round << ": killed during \"" << where.toStdString() << "\" of version "
                << last.Version << std::endl;
    done = round + 1;
    if (HasFailure()) break;
  }
  std::cout << done << " kills in " << clock.elapsed() / 1000 << " s, save round about " << cycle
            << " ms; where they landed:" << std::endl;
  for (const auto& [step, count] : landed)
    std::cout << "  " << step.toStdString() << ": " << count << std::endl;
  for (const auto& [name, count] : leftovers)
    std::cout << "  temporary files " << name.toStdString() << "*: seen " << count << " times" << std::endl;
  // The kills must have reached the archive, the upload and the settings, not only the start-up.
  EXPECT_GT(landed[QStringLiteral("save: archive being written")] + landed[QStringLiteral("save")], 0);
  EXPECT_GT(landed[QStringLiteral("upload")], 0);
  EXPECT_GT(landed[QStringLiteral("settings")], 0);

  // After all that, a save still goes through, the service holds what it saved, and no temporary
  // file stands in the way.
  TChild last = StartChild(FData.filePath(QStringLiteral("last.log")), 1, true);
  ASSERT_TRUE(last.Process->waitForFinished(120000));
  EXPECT_EQ(last.Process->exitCode(), 0);
  EXPECT_EQ(CloudVersion(), 1);
  for (const QString& file : WriterFiles()) {
    const QString name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".ini"))) {
      EXPECT_TRUE(CheckSettings(file, name == QLatin1String("paper.ini") ? name : QStringLiteral("project"))
                      .isEmpty());
    }
    EXPECT_NE(name, QStringLiteral("%1.zip").arg(kSheet)) << "the upload takes the archive away";
  }
}

}  // namespace
