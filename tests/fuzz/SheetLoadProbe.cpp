// Loads one sheet archive lying in a project folder into a sheet of a 1280 x 1024 picture (10 x 8
// tiles) with a plain host and paints it, as the editor opens a sheet, then prints the load report. The
// hostile-sheet test runs it in a child process under a memory limit. Usage: sheet_load_probe ARCHIVE
// PROJECT_FOLDER/
#include <cstdio>

#include "FuzzSupport.h"

int main(int argc, char** argv) {
  sketra::fuzz::InitHarness(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: sheet_load_probe ARCHIVE PROJECT_FOLDER/\n");
    return 64;
  }
  const QStringList report = sketra::fuzz::LoadSheetArchive(QString::fromLocal8Bit(argv[1]),
                                                            QString::fromLocal8Bit(argv[2]), 1280, 1024)
                                 .Report;
  for (const QString& line : report) std::printf("%s\n", line.toUtf8().constData());
  return 0;
}
