#pragma once

#include <QStringList>

namespace sketra::cli {

// sketra-cli json CLASS TEXT: reads TEXT ("-" for standard input) into a new CLASS and prints what
// the writer makes of it. Exit 0 on success, 1 when the reader refuses, 2 on "JsonToObject Error".
int RunJsonCommand(const QStringList& args);

}  // namespace sketra::cli
