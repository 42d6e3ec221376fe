#pragma once

#include <QStringList>

namespace sketra::cli {

// sketra-cli archive inspect FILE.zip: the archive's entries and, per item, its kind, class,
// location and properties as JSON on standard output.
int RunArchiveCommand(const QStringList& args);

}  // namespace sketra::cli
