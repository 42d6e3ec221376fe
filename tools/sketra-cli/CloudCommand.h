#pragma once

#include <QStringList>

namespace sketra::cli {

// "sketra-cli cloud ...": the cloud operations from the command line, printing result records as JSON.
int RunCloudCommand(const QStringList& args);

}  // namespace sketra::cli
