#pragma once

#include <QString>
#include <QStringList>

// Terminal input and output of the command-line tool: UTF-8, with arguments and standard input that
// are not valid UTF-8 taken as GB18030 like the program's text files.
namespace sketra::cli {

QStringList DecodeArguments(int argc, char** argv);
QString ReadStandardInput();
void Out(const QString& text);  // to standard output, as is
void Err(const QString& line);  // one line to standard error, newline added

// Why a file cannot be read ("no such file", "permission denied", "a folder, not a file", ...), or
// an empty text when it opens as a plain file: the refusals name their reason.
QString ReadReason(const QString& AFileName);
// Why a file could not be written where it was asked for.
QString WriteReason(const QString& AFileName);

// Keeps Qt's note that XDG_RUNTIME_DIR is unset off standard error; every other message goes on.
void QuietMissingRuntimeDir();

}  // namespace sketra::cli
