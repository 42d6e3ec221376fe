#pragma once

#include <QStringList>

namespace sketra::cli {

// sketra-cli export --picture FILE --sheet ARCHIVE.zip[:COLOR] [--name NAME] [--author NAME[:ID]] ...
//                   [--csv OUT.csv] [--png OUT.png] [--pdf OUT.pdf]
// Loads the picture and the sheets (bottom first) and writes the markup list as CSV, the picture with
// the sheets as PNG at 100 %, and both as PDF. --name and --author describe the --sheet before them.
// Exit 0 on success, 1 when an input cannot be read or an output cannot be written, 64 on a usage
// error.
int RunExportCommand(const QStringList& args);

}  // namespace sketra::cli
