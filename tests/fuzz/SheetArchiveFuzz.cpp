// The sheet archive loader: the bytes are a sheet's archive as another user uploaded it, lying in the
// project folder; it is loaded into a sheet with a plain host, as the editor opens it, and painted.
// Nothing may land beside the project folder.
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
  const QString project = root.filePath(QStringLiteral("project")) + QLatin1Char('/');
  const QString archive = project + QStringLiteral("1.zip");
  {
    QFile out(archive);
    if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(archive));
    out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  sketra::fuzz::LoadSheetArchive(archive, project);
  const QStringList beside =
      QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (beside != QStringList{QStringLiteral("project")})
    qFatal("the archive wrote beside the project folder: %s", qPrintable(beside.join(QLatin1Char(' '))));
  if (!QFile::exists(archive)) qFatal("loading replaced or removed the archive");
  return 0;
}
