// Every hostile archive of tests/data/hostile is opened as a sheet in a child process: it must end
// normally (no crash, no sanitizer report), within a generous time, within 2 GB of address space, and
// write nothing outside its project folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kAddressSpace = rlim_t(2) << 30;
constexpr int kTimeoutMs = 180'000;
// Where the traversal archive aims its absolute entry and its voice note.
const char* const kAbsoluteTarget = "/tmp/sketra-hostile-absolute-target.txt";

// Every file under AFolder (relative path, size and content digest), the project folder left out.
std::string Snapshot(const QString& AFolder, const QString& AExclude) {
  QStringList list;
  QDirIterator it(AFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path == AExclude || path.startsWith(AExclude + QLatin1Char('/'))) continue;
    const QFileInfo info(path);
    QString line = QDir(AFolder).relativeFilePath(path) + QLatin1Char(' ') + QString::number(info.size());
    if (info.isFile()) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly))
        line += QLatin1Char(' ') +
                QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }
    list << line;
  }
  list.sort();
  return list.join(QLatin1Char('\n')).toStdString();
}

QByteArray ReadAll(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the load report must say of some archives: the refusal that kept the sheet safe.
struct TExpectedRefusal {
  const char* Archive;
  const char* Line;
};
constexpr TExpectedRefusal kRefusals[] = {
    {"path-traversal.zip", "entry 1 \"../escape.txt\" is not a plain bare file name, skipped"},
    {"path-traversal.zip",
     "2_13.json: file name /tmp/sketra-hostile-absolute-target.txt leaves the project folder, refused"},
    {"zip-bomb-media.zip", "entry \"bomb.png\" declares 272629760 bytes, over the limit, skipped"},
    {"zip-bomb-lying-sizes.zip", "entry \"1_7.json\" cannot be read: entry larger than 1048576 bytes"},
    {"count-2-pow-31.zip", "4_15.json: item outside the drawable range (PointList count 100001), skipped"},
    {"huge-coordinates.zip", "1_7.json: item outside the drawable range (Left -2147483648), skipped"},
    {"non-string-file-names.zip", "1_14.json: file name 12345 is not a string, refused"},
    {"protected-names.zip", "entry \"1.zip\" would replace a program file, skipped"},
    {"symlinks-and-folders.zip", "entry 1 \"link.png\" is not a plain bare file name, skipped"},
    {"wrong-bmp-headers.zip", "3.linebuf: BMP too large, skipped"},
    {"truncated-tiles.zip", "1.linebuf: BMP pixel data cut short, skipped"},
};

QStringList HostileArchives() {
  QStringList files =
      QDir(QStringLiteral(SKETRA_HOSTILE_DIR)).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
  for (QString& f : files) f = QStringLiteral(SKETRA_HOSTILE_DIR "/") + f;
  return files;
}

TEST(HostileSheetTest, TheCorpusHoldsManyKindsOfBadSheets) {
  EXPECT_GE(HostileArchives().size(), 15);
}

TEST(HostileSheetTest, EveryHostileArchiveLoadsInAChildWithoutHarm) {
  if (kAddressSanitizer) {
    // ASan reserves terabytes of shadow address space, so RLIMIT_AS cannot apply to a sanitized
    // child; its own resident-memory ceiling stands in for it.
    std::printf(
        "[   NOTE   ] AddressSanitizer build: RLIMIT_AS cannot apply; the child runs under "
        "ASan's hard_rss_limit_mb=2048 instead\n");
  }
  QFile::remove(QString::fromLatin1(kAbsoluteTarget));
  const QStringList archives = HostileArchives();
  ASSERT_FALSE(archives.isEmpty());
  for (const QString& archive : archives) {
    SCOPED_TRACE(archive.toStdString());
    // root/home, root/up1/up2/project: a climb of one or two steps lands in watched folders.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString project = root.filePath(QStringLiteral("up1/up2/project"));
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    const QString copy = project + QStringLiteral("/1.zip");
    ASSERT_TRUE(QFile::copy(archive, copy));
    const std::string before = Snapshot(root.path(), project);
    QTemporaryDir cache;  // Qt's runtime folder and font caches: not the archive's doing
    ASSERT_TRUE(cache.isValid());

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("APPDATA"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), cache.path());
    if (kAddressSanitizer) {
      env.insert(QStringLiteral("ASAN_OPTIONS"),
                 env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":hard_rss_limit_mb=2048"));
    }
    probe.setProcessEnvironment(env);
    probe.setChildProcessModifier([] {
      if (!kAddressSanitizer) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
      }
    });
    probe.start(QStringLiteral(SKETRA_SHEET_LOAD_PROBE), {copy, project + QLatin1Char('/')});
    ASSERT_TRUE(probe.waitForStarted());
    const bool finished = probe.waitForFinished(kTimeoutMs);
    if (!finished) {
      probe.kill();
      probe.waitForFinished();
    }
    const QByteArray out = probe.readAllStandardOutput();
    const QString output = QString::fromLocal8Bit(out + probe.readAllStandardError());
    EXPECT_TRUE(finished) << "still loading after " << kTimeoutMs / 1000 << " s\n" << output.toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(Snapshot(root.path(), project), before) << "written outside the project folder";
    EXPECT_FALSE(QFileInfo::exists(QString::fromLatin1(kAbsoluteTarget)));
    EXPECT_EQ(ReadAll(copy), ReadAll(archive)) << "the archive itself was replaced";
    const QString report = QString::fromUtf8(out);
    for (const TExpectedRefusal& refusal : kRefusals) {
      if (QFileInfo(archive).fileName() == QLatin1String(refusal.Archive)) {
        EXPECT_TRUE(report.split(QLatin1Char('\n')).contains(QString::fromUtf8(refusal.Line)))
            << refusal.Line << "\nnot in\n"
            << report.toStdString();
      }
    }
    // What the sheet refused, for whoever reads the log.
    std::printf("%s:\n%s", qPrintable(QFileInfo(archive).fileName()), qPrintable(output));
  }
}

}  // namespace
