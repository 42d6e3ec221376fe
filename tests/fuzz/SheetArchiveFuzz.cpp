// The sheet archive loader: the bytes are a sheet's archive as another user uploaded it, lying in the
// project folder; it is loaded into a sheet with a plain host, as the editor opens it, and painted.
// Nothing may land beside the project folder, and what the sheet took must survive being saved and
// opened again.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  sketra::fuzz::InitHarness(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh folder each time: what one archive extracts must not feed the next.
  QTemporaryDir root;
  if (!root.isValid()) qFatal("no temporary folder");
  QDir(root.path()).mkdir(QStringLiteral("project"));
  QDir(root.path()).mkdir(QStringLiteral("saved"));
  const QString project = root.filePath(QStringLiteral("project")) + QLatin1Char('/');
  const QString saved = root.filePath(QStringLiteral("saved")) + QLatin1Char('/');
  const QString archive = project + QStringLiteral("1.zip");
  {
    QFile out(archive);
    if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(archive));
    out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const sketra::fuzz::TLoadedSheet first =
      sketra::fuzz::LoadSheetArchive(archive, project, 300, 200, saved + QStringLiteral("1.zip"));
  const QStringList beside =
      QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (beside != QStringList{QStringLiteral("project"), QStringLiteral("saved")})
    qFatal("the archive wrote beside the project folder: %s", qPrintable(beside.join(QLatin1Char(' '))));
  if (!QFile::exists(archive)) qFatal("loading replaced or removed the archive");
  if (!first.Saved) qFatal("a loaded sheet could not be saved");

  const sketra::fuzz::TLoadedSheet second =
      sketra::fuzz::LoadSheetArchive(saved + QStringLiteral("1.zip"), saved);
  if (second.Items != first.Items || second.InkedTiles != first.InkedTiles) {
    qFatal("saved and opened again, the sheet has %d items and %d inked tiles instead of %d and %d:\n%s",
           second.Items, second.InkedTiles, first.Items, first.InkedTiles,
           qPrintable(second.Report.join(QLatin1Char('\n'))));
  }
  return 0;
}
